// @ts-check
// The places collection against a server that fails or answers in the wrong shape, on
// loopback: each card that loads shows its own Russian failure and «Повторить», keeps it
// (and the keyboard on the button) while it asks again, and draws the data once the server
// heals. Then the controls that go busy or go away under the keyboard.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, demoGet, routeDemo, startDemoServer } from "./loopbackDemo.mjs";
import { key } from "./session.mjs";

// The demo world is built on the server's first request; a loaded machine needs a while.
const slow = { timeout: 60_000 };

const serverError = "Сервер ответил ошибкой";
const badAnswer = "Сервер ответил непонятно — попробуйте ещё раз";

/**
 * @typedef {import("playwright-core").Page} Page
 * @typedef {import("playwright-core").Locator} Locator
 * @typedef {{ target: number }} Ids
 * @typedef {{
 *   endpoint: string,
 *   breaks: RegExp,
 *   page: (ids: Ids) => string,
 *   open?: (page: Page) => Promise<void>,
 *   area: (page: Page) => Locator,
 *   failure: { 503: string, "empty object": string },
 *   healed: (page: Page) => Locator,
 * }} Case
 */

/** @type {(page: Page) => Locator} */
const main = (page) => page.getByRole("main");

/** @type {Case[]} */
const cases = [
  {
    endpoint: "the dashboard's overview",
    breaks: /^\/places\/overview$/,
    page: () => "/collect",
    area: main,
    failure: { 503: serverError, "empty object": badAnswer },
    healed: (page) => page.locator("[data-slot=robot-status]"),
  },
  {
    // The detail finds its target in either list; it fails only when both do.
    endpoint: "the targets and the overview on the detail",
    breaks: /^\/places\/(targets|overview)$/,
    page: (ids) => `/collect/detail?id=${ids.target}`,
    area: main,
    failure: { 503: "Сбор не загрузился", "empty object": badAnswer },
    healed: (page) => page.getByRole("button", { name: "Выгрузить в Excel" }),
  },
  {
    endpoint: "the districts",
    breaks: /^\/places\/summary$/,
    page: (ids) => `/collect/detail?id=${ids.target}`,
    area: (page) => page.locator("[data-slot=districts-card]"),
    failure: { 503: serverError, "empty object": badAnswer },
    healed: (page) => page.locator("[data-slot=okrug-row], [data-slot=unassigned-row]").first(),
  },
  {
    endpoint: "the places list",
    breaks: /^\/places$/,
    page: (ids) => `/collect/detail?id=${ids.target}`,
    area: (page) => page.locator("[data-slot=places-card]"),
    failure: { 503: serverError, "empty object": badAnswer },
    healed: (page) => page.locator("[data-slot=place-row]").first(),
  },
  {
    endpoint: "the place card",
    breaks: /^\/places\/\d+$/,
    page: (ids) => `/collect/detail?id=${ids.target}`,
    open: async (page) => {
      await page.locator("[data-slot=place-row] [data-slot=place-name]").first().click(slow);
    },
    area: (page) => page.locator("[data-slot=side-drawer]"),
    failure: { 503: serverError, "empty object": badAnswer },
    healed: (page) => page.locator("[data-slot=side-drawer]").getByRole("button", { name: "Яндекс Карты", exact: true }).first(),
  },
  {
    endpoint: "the model comparison",
    breaks: /^\/places\/pilot$/,
    page: () => "/collect",
    open: async (page) => {
      await page.getByRole("button", { name: "Сравнение моделей" }).click(slow);
    },
    area: (page) => page.getByRole("dialog", { name: "Сравнение моделей" }),
    failure: { 503: serverError, "empty object": badAnswer },
    healed: (page) =>
      page
        .getByRole("dialog", { name: "Сравнение моделей" })
        .getByText(/^(Модель|Сравнений ещё не было|Таблица появится, когда проба закончится)$/)
        .first(),
  },
  {
    endpoint: "the cities and business types of a new target",
    breaks: /^\/lookups\/(cities|business-types)$/,
    page: () => "/collect",
    open: async (page) => {
      await page.getByRole("button", { name: "Добавить сбор" }).first().click(slow);
    },
    area: (page) => page.getByRole("dialog", { name: "Новый сбор" }),
    failure: { 503: serverError, "empty object": badAnswer },
    healed: (page) => page.getByRole("dialog", { name: "Новый сбор" }).locator("#new-target-city:not([disabled])"),
  },
];

/**
 * Requests to the page's server that wait until `release` is called: the next answer is
 * on its way for as long as a test needs to look at the page meanwhile.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} origin
 * @param {RegExp} paths
 */
async function holdRequests(context, origin, paths) {
  /** @type {() => void} */
  let release = () => {};
  let held = false;
  /** @type {Promise<void>} */
  let gate = Promise.resolve();
  let waiting = 0;
  // Registered after the demo's route, so it is asked first and hands on to it.
  await context.route(`${origin}/v1/**`, async (route) => {
    if (held && paths.test(new URL(route.request().url()).pathname.replace(/^\/v1/, ""))) {
      waiting++;
      await gate;
    }
    await route.fallback();
  });
  return {
    hold: () => {
      held = true;
      gate = new Promise((resolve) => (release = resolve));
    },
    release: () => {
      held = false;
      release();
    },
    waiting: () => waiting,
  };
}

/** Whether the locator's element has the keyboard. @param {Locator} locator */
const focused = (locator) => locator.evaluate((element) => element === document.activeElement);

export function placesFailuresTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  /** @type {Ids} */
  let ids = { target: 0 };

  before(async () => {
    demo = await startDemoServer();
    const targets = /** @type {{ items: { id: number }[] }} */ (await demoGet(demo.origin, "/places/targets"));
    ids = { target: Number(targets.items[0]?.id) };
  });
  after(() => demo?.stop());

  for (const wrong of cases) {
    for (const fault of /** @type {const} */ (["503", "empty object"])) {
      it(`${wrong.endpoint}: ${fault} shows its failure, holds it while asked again and heals`, async () => {
        const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
        await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
          const origin = new URL(url("/")).origin;
          let broken = true;
          const route = await routeDemo(context, origin, upstream, (path) => (broken && wrong.breaks.test(path) ? fault : null));
          const held = await holdRequests(context, origin, wrong.breaks);
          try {
            const address = wrong.page(ids);
            await page.goto(url(`${address}${address.includes("?") ? "&" : "?"}${apiQuery(origin)}`));
            await wrong.open?.(page);
            const area = wrong.area(page);
            await area.getByText(wrong.failure[fault], { exact: true }).waitFor(slow);
            const retry = area.getByRole("button", { name: "Повторить" });
            await retry.waitFor();

            // Healed, but the answer is still on its way: the failure stays, the button
            // keeps the keyboard and says it is busy.
            broken = false;
            held.hold();
            const before = held.waiting();
            await retry.focus();
            await page.keyboard.press("Enter");
            await eventually(() => held.waiting() > before, true, "asked again");
            const busy = area.getByRole("button", { name: "Минутку…" });
            await busy.waitFor();
            assert.equal(await busy.getAttribute("aria-disabled"), "true");
            assert.equal(await focused(busy), true, "the busy button keeps the keyboard");
            assert.equal(await area.getByText(wrong.failure[fault], { exact: true }).isVisible(), true, "the failure stays");

            held.release();
            await wrong.healed(page).waitFor(slow);
            assert.equal(await area.getByText(wrong.failure[fault], { exact: true }).count(), 0);
          } finally {
            held.release();
            await route.stop();
          }
          assert.ok(route.faulted.length > 0, "a broken answer was served");
        });
      });
    }
  }

  it("an unknown target says so in Russian and leads back to the collections", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, () => null);
      try {
        await page.goto(url(`/collect/detail?id=987654&${apiQuery(origin)}`));
        await main(page).getByText("Такого сбора нет", { exact: true }).waitFor(slow);
        await main(page).getByRole("link", { name: "К сборам" }).click();
        await page.waitForURL(/\/collect(\?|$)/);
      } finally {
        await route.stop();
      }
    });
  });

  it("a first page longer than asked for is drawn a page at a time, and its extra rows come with «Показать ещё» unasked", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      // Later pages asked for; the first page is the one that carries the counts.
      let laterPages = 0;
      // The first page comes twice as long as its limit, the copies under ids of their own.
      const route = await routeDemo(context, origin, upstream, (path) => {
        if (path !== "/places") return null;
        return (body) => {
          const answer = /** @type {{ items: { id: number }[], counts?: unknown }} */ (body);
          if (!answer.counts) {
            laterPages += 1;
            return answer;
          }
          return { ...answer, items: [...answer.items, ...answer.items.map((row) => ({ ...row, id: row.id + 1_000_000 }))] };
        };
      });
      try {
        await page.goto(url(`/collect/detail?id=${ids.target}&${apiQuery(origin)}`));
        const list = main(page);
        const rows = page.locator("[data-slot=place-row]");
        await rows.first().waitFor(slow);
        assert.equal(await rows.count(), 50, "the page asked for is drawn");
        assert.equal(await list.getByText(badAnswer, { exact: true }).count(), 0, "the longer page is not refused");
        await list.getByRole("button", { name: "Показать ещё" }).click();
        await eventually(() => rows.count(), 100, "the page's extra rows drawn", slow.timeout);
        assert.equal(laterPages, 0, "the extra rows came without asking the server for another page");
        const drawn = await rows.evaluateAll((found) => found.map((row) => Number(row.getAttribute("data-place-id"))));
        assert.equal(new Set(drawn).size, 100, "no row drawn twice");
        assert.equal(drawn.filter((id) => id > 1_000_000).length, 50, "every row beyond the limit drawn");
      } finally {
        await route.stop();
      }
    });
  });

  it("«Все N» hands the keyboard to the count that replaces it", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=place-row]").first().waitFor(slow);
      await page.getByRole("checkbox", { name: "Выбрать все показанные" }).click();
      const bar = page.getByRole("toolbar", { name: "Выбранные места" });
      const all = bar.getByRole("button", { name: /^Все [\d\s\u00a0]+$/ });
      await all.focus();
      await page.keyboard.press("Enter");
      const count = bar.locator("[data-slot=selection-count]");
      await eventually(async () => (await count.innerText()).startsWith("Все по фильтру"), true, "the whole filter chosen");
      await all.waitFor({ state: "detached" });
      assert.equal(await focused(count), true, "the count has the keyboard");
      await page.keyboard.press("Tab");
      assert.equal(await focused(bar.getByRole("button", { name: "В BotHub" })), true, "Tab goes on in the bar");
    });
  });

  it("«Показать ещё» keeps the keyboard while its page loads and hands it to the first new row when it goes", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, () => null);
      // The second page is the last one, and it waits until the test has looked.
      await context.route(`${origin}/v1/places?**`, async (request) => {
        const address = new URL(request.request().url());
        if (!address.searchParams.get("cursor")) return request.fallback();
        const response = await request.fetch({
          url: `${upstream}${address.pathname}${address.search}`,
          headers: { ...request.request().headers(), authorization: `Bearer ${key}` },
        });
        /** @type {unknown} */
        const answer = await response.json();
        const body = /** @type {Record<string, unknown>} */ (answer);
        return request.fulfill({ response, json: { ...body, next_cursor: null } });
      });
      const held = await holdRequests(context, origin, /^\/places$/);
      try {
        await page.goto(url(`/collect/detail?id=${ids.target}&${apiQuery(origin)}`));
        const rows = page.locator("[data-slot=place-row]");
        await rows.first().waitFor(slow);
        assert.equal(await rows.count(), 50);
        const more = page.getByRole("button", { name: "Показать ещё" });
        held.hold();
        await more.focus();
        await page.keyboard.press("Enter");
        const loading = page.getByRole("button", { name: "Загружаю…" });
        await loading.waitFor();
        assert.equal(await focused(loading), true, "the busy button keeps the keyboard");
        held.release();
        await loading.waitFor({ state: "detached" });
        assert.equal(await rows.count(), 100);
        await eventually(() => focused(rows.nth(50).locator("[data-slot=place-name]")), true, "the first new row has the keyboard");
      } finally {
        held.release();
        await route.stop();
      }
    });
  });
}
