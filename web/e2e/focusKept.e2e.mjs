// @ts-check
// The keyboard's place, by keyboard alone: when the control that holds the focus goes away or
// changes (its row goes, it turns into another button, its bar goes, the dialog it opened closes
// with it gone, a retry's answer replaces it), the focus goes to what took its place or the
// nearest part of the page that stays, never to the page body, and the next Tab goes on from there.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, routeDemo, startDemoServer } from "./loopbackDemo.mjs";
import { key } from "./session.mjs";

const slow = 60_000;

/** @param {import("playwright-core").Locator} locator */
const focused = (locator) => locator.evaluate((element) => element === document.activeElement, undefined, { timeout: 5000 });

/**
 * What has the focus, in words a failure can show.
 * @param {import("playwright-core").Page} page
 */
const active = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    if (element === null || element === document.body) return "the page body";
    return `${element.tagName.toLowerCase()} «${element.getAttribute("aria-label") ?? element.textContent.trim().slice(0, 60)}»`;
  });

/**
 * Presses Tab and checks that the focus went on to `to`.
 * @param {import("playwright-core").Page} page
 * @param {import("playwright-core").Locator} to
 */
async function tabGoesTo(page, to) {
  await page.keyboard.press("Tab");
  assert.equal(await focused(to), true, `Tab reaches ${String(to)}, not ${await active(page)}`);
}

export function focusKeptTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  before(async () => {
    demo = await startDemoServer();
  });
  after(() => demo?.stop());

  it("keyboard: an alert's «Всё в порядке» hands the focus to the next alert when its row goes", async () => {
    await withPage("/staff?fixture=demo&demo-staff=alerts", {}, async ({ page }) => {
      const rows = page.locator("[data-slot=alert-row]");
      await eventually(() => rows.count().then((count) => count >= 3), true, "three alerts or more");
      const first = rows.nth(0);
      const gone = String(await first.getAttribute("aria-label"));
      const next = page.locator(`[data-slot=alert-row]:not([aria-label="${gone}"])`).first();
      const nextLabel = String(await next.getAttribute("aria-label"));
      const ok = first.getByRole("button", { name: "Всё в порядке" });
      await ok.focus();
      await page.keyboard.press("Enter");
      await page.locator(`[data-slot=alert-row][aria-label="${gone}"]`).waitFor({ state: "detached" });
      const row = page.locator(`[data-slot=alert-row][aria-label="${nextLabel}"]`);
      const name = row.getByRole("link").first();
      await eventually(() => focused(name), true, "the focus on the next alert's caller");
      await tabGoesTo(page, row.getByRole("button", { name: "Всё в порядке" }));
    });
  });

  it("keyboard: a caller's «Пауза» hands the focus to «Снять паузу» that takes its place", async () => {
    await withPage("/staff/detail?id=10&fixture=demo", {}, async ({ page }) => {
      const pause = page.getByRole("button", { name: "Пауза", exact: true });
      await pause.waitFor({ timeout: slow });
      await pause.focus();
      await page.keyboard.press("Enter");
      const resume = page.getByRole("button", { name: "Снять паузу" });
      await resume.waitFor();
      await eventually(() => focused(resume), true, "the focus on «Снять паузу»");
      await tabGoesTo(page, page.getByRole("button", { name: "Ещё", exact: true }));
    });
  });

  it("keyboard: the archive's «Готово» leaves the focus on the page when the selection bar goes", async () => {
    await withPage("/staff/archive?fixture=demo&due=1", {}, async ({ page }) => {
      const rows = page.locator("[data-slot=archive-row]");
      await rows.first().waitFor({ timeout: slow });
      await rows.first().getByRole("checkbox").focus();
      await page.keyboard.press("Space");
      const bar = page.locator("[data-slot=selection-bar]");
      await bar.waitFor();
      await bar.getByRole("button", { name: "Вернуть в работу" }).focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog");
      const give = dialog.getByRole("button", { name: "В общий пул 1" });
      await eventually(() => give.isEnabled(), true, "the give button");
      await give.focus();
      await page.keyboard.press("Enter");
      const done = dialog.getByRole("button", { name: "Готово" });
      await done.waitFor();
      await done.focus();
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      await bar.waitFor({ state: "detached" });
      const title = page.locator("main h1");
      await eventually(() => focused(title), true, `the focus on the page's title, not ${await active(page)}`);
      await page.keyboard.press("Tab");
      const next = await page.evaluate(() => {
        const element = document.activeElement;
        const title = document.querySelector("main h1");
        return (
          element !== null &&
          title !== null &&
          element.closest("main") !== null &&
          (title.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0
        );
      });
      assert.equal(next, true, `Tab goes on in the page after its title, not to ${await active(page)}`);
    });
  });

  it("keyboard: a pool pack given away leaves the focus on the next pack once the dialog closes", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, () => null);
      const stays = "Пекарни · Тула";
      /** @type {Record<string, unknown> | null} */
      let template = null;
      // A second pool pack after the demo's one, which stays in the pool.
      await context.route(`${origin}/v1/staff/packs?*`, async (request) => {
        const address = new URL(request.request().url());
        if (address.searchParams.get("pool") !== "true") return request.fallback();
        const response = await request.fetch({
          url: `${upstream}${address.pathname}${address.search}`,
          headers: { authorization: `Bearer ${key}` },
        });
        /** @type {unknown} */
        const body = await response.json();
        const answer = /** @type {{ items: Record<string, unknown>[] }} */ (body);
        template ??= answer.items[0] ?? null;
        if (template) answer.items.push({ ...template, id: 990001, name: stays });
        return request.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(answer) });
      });
      try {
        await page.goto(url(`/staff?${apiQuery(origin)}`));
        const pool = page.locator("[data-slot=pool-card]");
        const openers = pool.getByRole("button", { name: /^Выдать «/ });
        await eventually(() => openers.count(), 2, "two pool packs", slow);
        const opener = openers.first();
        const given = await opener.getAttribute("aria-label");
        await opener.focus();
        await page.keyboard.press("Enter");
        const dialog = page.getByRole("dialog", { name: "Выдать базу" });
        const receiver = dialog.getByRole("radio").first();
        await receiver.waitFor({ timeout: slow });
        await receiver.focus();
        await page.keyboard.press("Space");
        const submit = dialog.getByRole("button", { name: "Выдать", exact: true });
        await eventually(() => submit.isEnabled(), true, "the submit");
        await submit.focus();
        await page.keyboard.press("Enter");
        await dialog.waitFor({ state: "detached", timeout: slow });
        await pool.getByRole("button", { name: given ?? "" }).waitFor({ state: "detached", timeout: slow });
        const next = pool.getByRole("button", { name: `Выдать «${stays}»` });
        await eventually(() => focused(next), true, `the focus on the next pack, not ${await active(page)}`);
        await tabGoesTo(page, pool.getByRole("button", { name: `Ещё — «${stays}»` }));
      } finally {
        await route.stop();
      }
    });
  });

  it("keyboard: /bothub's «Повторить» of the whole page leaves the focus on the page that came", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      let healthy = false;
      const route = await routeDemo(context, origin, upstream, (path, method) =>
        !healthy && method === "GET" && /^\/(overview|methods)$/.test(path) ? "500" : null,
      );
      /** @type {() => void} */
      let release = () => {};
      const held = new Promise((resolve) => {
        release = () => resolve(undefined);
      });
      // The launches come last, once the page has drawn without them.
      await page.route(/\/v1\/campaigns(\?|$)/, async (request) => {
        await held;
        await request.fallback();
      });
      try {
        await page.goto(url(`/bothub?${apiQuery(origin)}`));
        const retry = page.locator("main [data-slot=empty-state]").getByRole("button", { name: "Повторить" });
        await retry.waitFor({ timeout: slow });
        await retry.focus();
        healthy = true;
        await page.keyboard.press("Enter");
        // Without launches the page offers to choose companies; the focus goes there first.
        const choose = page.locator("[data-slot=player-card]").getByRole("link", { name: "Выбрать компании" });
        await choose.waitFor({ timeout: slow });
        await eventually(() => focused(choose), true, "the focus on «Выбрать компании»");
        release();
        // The launches replace the offer with the player's button, which takes the focus.
        await page.locator("[data-slot=launch-row]").first().waitFor({ timeout: slow });
        await choose.waitFor({ state: "detached" });
        const player = page.locator("[data-slot=player-card]").getByRole("button").first();
        await eventually(() => focused(player), true, `the focus on the player's button, not ${await active(page)}`);
        const from = await active(page);
        await page.keyboard.press("Tab");
        const onward = await page.evaluate(() => {
          const element = document.activeElement;
          const card = document.querySelector("[data-slot=player-card]");
          return (
            element !== null &&
            card !== null &&
            element.closest("main") !== null &&
            (card.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_PRECEDING) === 0
          );
        });
        assert.equal(onward, true, `Tab from ${from} goes on in the page, not to ${await active(page)}`);
      } finally {
        release();
        await route.stop();
      }
    });
  });
}
