// @ts-check
// Text in the tones' colours, on a chosen row and on a hovered copy tile, measured as the themes draw it.
import assert from "node:assert/strict";
import { it } from "node:test";
import { contrastOf } from "./contrast.mjs";
import { eventually, withPage } from "./harness.mjs";
import { companyCard, registryReady } from "./registryPage.mjs";

const light = { storage: { theme: "light" } };
const toneText = ["success", "warning", "error", "information"].map((tone) => `[class~="text-${tone}-base"]`).join(",");

/**
 * Every measured element that carries text reads at 4.5:1 at least.
 * @param {{ name: string, text: string, ground: string, ratio: number }[]} measured
 */
function assertReadable(measured) {
  const texts = measured.filter((m) => !m.name.endsWith("«»"));
  assert.ok(texts.length > 0, "some text was measured");
  for (const m of texts) assert.ok(m.ratio >= 4.5, `${m.name}: ${m.text} on ${m.ground} is ${m.ratio.toFixed(2)}:1`);
}

export function statusContrastTests() {
  // The archive's count of clients due, found counts of the datasets, the keys' "Отключить".
  /** @type {[route: string, shows: string][]} */
  const pages = [
    ["/staff", "[class~='text-success-base']"],
    ["/bases", "[title='Найдено']"],
    ["/access", "button[aria-label^='Отключить ключ']"],
  ];
  for (const [route, shows] of pages) {
    it(`draws text in the tones' colours readable on ${route} in the light theme`, async () => {
      await withPage(`${route}?fixture=demo`, light, async ({ page }) => {
        await page.locator(shows).first().waitFor();
        await eventually(async () => (await page.locator(toneText).count()) > 0, true, "text in a tone's colour");
        assertReadable(await page.evaluate(contrastOf, toneText));
      });
    });
  }

  it("draws a chosen row's lines readable in the light theme", async () => {
    await withPage("/registry?fixture=demo", light, async ({ page }) => {
      await page
        .getByRole("checkbox", { name: /^Выбрать «/ })
        .first()
        .check();
      await page.locator("[data-slot=registry-row][aria-selected=true]").first().waitFor();
      assertReadable(await page.evaluate(contrastOf, "[data-slot=registry-row][aria-selected=true] [role=gridcell] > span"));
    });
  });

  for (const theme of ["dark", "light"]) {
    it(`draws a hovered copy tile's label readable in the ${theme} theme`, async () => {
      await withPage("/registry?fixture=demo", { storage: { theme } }, async ({ page }) => {
        await registryReady(page);
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Enter");
        const tile = companyCard(page).locator("[data-slot=copy-tile]").first();
        await tile.hover();
        assertReadable(await page.evaluate(contrastOf, "[data-slot=copy-tile]:hover > span:first-child"));
      });
    });
  }
}
