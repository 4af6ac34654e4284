// @ts-check
// The command centre's second row and its badges on demo data: every pill can
// be reached with a plain mouse, the button after the pills stays in view, and
// the navigation's badges are readable and named for a screen reader.
import assert from "node:assert/strict";
import { it } from "node:test";
import { contrastOf } from "./contrast.mjs";
import { eventually, withPage } from "./harness.mjs";

/**
 * Whether the element lies wholly inside the box, to the pixel.
 * @param {{ x: number, y: number, width: number, height: number }} inner
 * @param {{ x: number, y: number, width: number, height: number }} outer
 */
const within = (inner, outer) =>
  inner.x >= outer.x - 0.5 &&
  inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 &&
  inner.y + inner.height <= outer.y + outer.height + 0.5;

/**
 * Which pills show whole inside the row's visible part.
 * @param {import("playwright-core").Page} page
 */
const wholePills = (page) =>
  page.evaluate(() => {
    const row = document.querySelector("[data-slot=launch-pills]");
    if (!row) throw new Error("no pill row");
    const box = row.getBoundingClientRect();
    return [...row.querySelectorAll("[data-slot=launch-pill]")].map((pill) => {
      const own = pill.getBoundingClientRect();
      return own.left >= box.left - 0.5 && own.right <= box.right + 0.5;
    });
  });

// Waits until the pill row has kept its scroll position and its arrows for a few frames.
async function settled(/** @type {import("playwright-core").Page} */ page) {
  await page.waitForFunction(
    () => {
      const row = document.querySelector("[data-slot=launch-pills]");
      if (!row) return false;
      const now = `${row.scrollLeft}:${document.querySelectorAll("[data-slot=launch-strip-arrow]").length}`;
      const page = /** @type {Window & { stripSettle?: { last?: string, still?: number } }} */ (window);
      const state = (page.stripSettle ??= {});
      state.still = state.last === now ? (state.still ?? 0) + 1 : 0;
      state.last = now;
      return state.still >= 5;
    },
    undefined,
    { polling: "raf" },
  );
  await page.evaluate(() => {
    delete (/** @type {Window & { stripSettle?: object }} */ (window).stripSettle);
  });
}

export function commandCenterTests() {
  for (const size of [
    { width: 1440, height: 900 },
    { width: 1024, height: 768 },
  ]) {
    it(`at ${size.width}×${size.height} keeps «Выбрать компании» in view and every pill within a plain mouse's reach`, async () => {
      await withPage("/?fixture=demo", {}, async ({ page, url }) => {
        await page.setViewportSize(size);
        // Instant scrolling: a smooth scroll under a busy machine would move the arrow mid-click.
        await page.emulateMedia({ reducedMotion: "reduce" });
        const pills = page.locator("[data-slot=launch-pill]");
        await pills.first().waitFor();
        const count = await pills.count();
        assert.ok(count >= 7, `the demo shows its launches and collections (${count})`);

        // The start page's board has a link of the same name; this one is the command centre's.
        const choose = page.locator("[data-slot=command-center] > header").getByRole("link", { name: "Выбрать компании" });
        const box = await choose.boundingBox();
        assert.ok(box && within(box, { x: 0, y: 0, ...size }), `the button lies inside the window: ${JSON.stringify(box)}`);
        // Nothing covers it: the point at its middle belongs to it.
        assert.ok(
          await choose.evaluate((link) => {
            const own = link.getBoundingClientRect();
            const hit = document.elementFromPoint(own.left + own.width / 2, own.top + own.height / 2);
            return hit !== null && link.contains(hit);
          }),
          "the button is not covered",
        );

        // More pills than room: the far end fades and offers an arrow; the near one does not.
        const arrow = (/** @type {string} */ side) => page.locator(`[data-slot=launch-strip-arrow][data-side=${side}]`);
        await arrow("end").waitFor();
        assert.equal(await arrow("start").count(), 0);

        // The arrow walks the row to its end, every pill showing whole on the way.
        const seen = new Set();
        for (let press = 0; press < count && (await arrow("end").count()) > 0; press++) {
          (await wholePills(page)).forEach((whole, index) => whole && seen.add(index));
          await arrow("end").click();
          await settled(page);
        }
        await eventually(async () => (await wholePills(page)).at(-1), true, "the last pill shows whole");
        (await wholePills(page)).forEach((whole, index) => whole && seen.add(index));
        assert.equal(seen.size, count, "every pill showed whole at some point");
        assert.equal(await arrow("end").count(), 0);
        await arrow("start").waitFor();

        // An ordinary vertical wheel over the row scrolls it back to the first pill.
        const row = await page.locator("[data-slot=launch-pills]").boundingBox();
        assert.ok(row);
        await page.mouse.move(row.x + row.width / 2, row.y + row.height / 2);
        for (let turn = 0; turn < 20 && (await arrow("start").count()) > 0; turn++) await page.mouse.wheel(0, -200);
        await eventually(async () => (await wholePills(page))[0], true, "the first pill shows whole");
        assert.equal(await arrow("start").count(), 0);

        await choose.click();
        await page.getByRole("heading", { name: "Реестр", level: 1 }).waitFor();
        assert.equal(new URL(page.url()).pathname, new URL(url("/registry")).pathname);
      });
    });
  }

  for (const theme of ["dark", "light"]) {
    it(`names the navigation's badges by their sentences and draws them readable in the ${theme} theme`, async () => {
      await withPage("/?fixture=demo", { storage: { theme } }, async ({ page }) => {
        const nav = page.getByRole("navigation");
        await nav.locator("[data-slot=nav-badge]").nth(1).waitFor();
        for (const name of [/^Дни рождения \d+, дней рождения сегодня$/, /^Сотрудники [\d\s]+, предупреждений по сотрудникам$/]) {
          assert.equal(await nav.getByRole("link", { name }).count(), 1, `an entry named ${name.source}`);
        }
        for (const badge of await page.evaluate(contrastOf, "nav [data-slot=nav-badge]")) {
          assert.ok(badge.ratio >= 4.5, `${badge.name}: ${badge.text} on ${badge.ground} is ${badge.ratio.toFixed(2)}:1`);
        }
      });
    });
  }
}

export function themeColorTests() {
  it("says the page's top colour in theme-color from the first parse, and follows the theme switch", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page, context }) => {
      const colour = () => page.evaluate(() => document.querySelector('meta[name="theme-color"]')?.getAttribute("content"));
      const chrome = () => page.evaluate(() => getComputedStyle(/** @type {Element} */ (document.querySelector("header"))).backgroundColor);
      await page.locator("header").waitFor();
      assert.equal(await colour(), "#090c13");
      assert.equal(await chrome(), "rgb(9, 12, 19)");

      await page.getByRole("button", { name: /^Разделы и тема/ }).click();
      await page.getByRole("menuitem", { name: /^Тема/ }).click();
      await eventually(colour, "#edeff3", "the theme colour after the switch");
      assert.equal(await chrome(), "rgb(237, 239, 243)");

      // With the light theme stored, the element is light by the time the body exists.
      await context.addInitScript(() => {
        new MutationObserver((_, observer) => {
          // Typed as always there, the body is missing until the parser reaches it.
          if (!document.querySelector("body")) return;
          window.__colourAtBody = document.querySelector('meta[name="theme-color"]')?.getAttribute("content");
          observer.disconnect();
        }).observe(document, { childList: true, subtree: true });
      });
      await page.reload();
      await page.locator("header").waitFor();
      assert.equal(await page.evaluate(() => window.__colourAtBody), "#edeff3");
    });
  });
}
