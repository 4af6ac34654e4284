// @ts-check
// The search palette on the demo server.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { companyCard, fixtureCalls, launchDialog, palette, pressKeys, registryReady, searchInPalette } from "./registryPage.mjs";

export function paletteTests() {
  it("palette: Enter before the results opens the first one's card, once per opening", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      const box = await searchInPalette(page, "Тену");
      assert.doesNotMatch(await palette(page).innerText(), /⌘/);
      assert.match(await palette(page).innerText(), /Ctrl\s*K/i);
      await box.press("Enter");
      const card = companyCard(page);
      await card.getByRole("heading", { name: "ООО «Тенунета»" }).waitFor();
      await card.getByText("Ещё не искали").waitFor();
      await palette(page).waitFor({ state: "detached" });
      await card.getByRole("button", { name: "Закрыть" }).click();
      await card.waitFor({ state: "detached" });
      await searchInPalette(page, "Тену");
      await palette(page)
        .getByRole("option", { name: /Тенунета/ })
        .first()
        .click();
      await card.getByRole("heading", { name: "ООО «Тенунета»" }).waitFor();
      const rusprofile = (await fixtureCalls(page)).filter((c) => c === "POST /organizations/8919/rusprofile-detail");
      assert.equal(rusprofile.length, 2, "one detail request per opening");
      await card.getByRole("button", { name: "Найти контакты" }).click();
      await launchDialog(page).getByText("Запуск · 1 компания").waitFor();
    });
  });

  it("palette: every letter typed at once after the first Ctrl+K lands in the box, and its list is named in Russian", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page, context }) => {
      // The palette's code arrives late, as on a busy machine.
      await context.route(/\/assets\/CommandPalette-[^/]*\.js$/, async (route) => {
        await new Promise((resolve) => setTimeout(resolve, 600));
        await route.continue();
      });
      await registryReady(page);
      await page.keyboard.press("Control+KeyK");
      await pressKeys(page, "Тенун");
      const box = palette(page).getByPlaceholder("Компания, ИНН или ФИО руководителя");
      await eventually(() => box.inputValue(), "Тенун", "the typed text");
      assert.equal(await box.evaluate((el) => /** @type {HTMLInputElement} */ (el).selectionStart), 5, "the caret after it");
      assert.equal(
        await page.getByRole("searchbox", { name: "Найти компанию", includeHidden: true }).inputValue(),
        "",
        "nothing reached the page",
      );
      await palette(page)
        .getByRole("listbox", { name: "Найти компанию" })
        .getByRole("option", { name: /Тенунета/ })
        .first()
        .waitFor();
      await page.keyboard.press("Escape");
      await palette(page).waitFor({ state: "detached" });
    });
    await withPage("/registry?fixture=demo", {}, async ({ page, context }) => {
      await context.route(/\/assets\/CommandPalette-[^/]*\.js$/, async (route) => {
        await new Promise((resolve) => setTimeout(resolve, 600));
        await route.continue();
      });
      await registryReady(page);
      // Enter typed before the code is in still opens the first result's card.
      await page.keyboard.press("Control+KeyK");
      await pressKeys(page, "Тенуx");
      await page.keyboard.press("Backspace");
      await page.keyboard.press("Enter");
      await companyCard(page).getByRole("heading", { name: "ООО «Тенунета»" }).waitFor();
      await palette(page).waitFor({ state: "detached" });
    });
  });

  it("palette: says «Нет связи с сервером» offline", async () => {
    await withPage("/registry?fixture=offline", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await searchInPalette(page, "Тену");
      await palette(page).getByText("Нет связи с сервером").waitFor();
    });
  });
}
