// @ts-check
// The staff pages and the birthdays against a server that fails: every endpoint these pages
// load answers an error or an answer of the wrong shape. The page says so in Russian with
// «Повторить», keeps saying so while it asks again in the background, and shows the data once
// the server heals. Also the archive's header and client names at the window's smallest width.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, demoGet, routeDemo, startDemoServer } from "./loopbackDemo.mjs";

// A loaded machine needs a while for a page on a second server and a refetch or two.
const slow = 60_000;

/**
 * @typedef {{ caller: number }} Ids
 * @typedef {object} Case
 * @property {string} what
 * @property {(ids: Ids) => string} page the address to open
 * @property {string} [nav] open the page from the navigation link of this name, from another page
 * @property {RegExp} endpoint the path that fails
 * @property {string} place where the failure shows (a selector)
 * @property {RegExp} [said] the failure's text, when it has its own words around the server's
 * @property {boolean} refetches whether the endpoint is asked again by itself soon (the failure must stay meanwhile)
 * @property {string} healed what shows once the data is there (a selector)
 */

/** @type {Case[]} */
const cases = [
  {
    what: "the console's overview",
    page: () => "/staff",
    endpoint: /^\/staff\/overview$/,
    place: "main",
    refetches: true,
    healed: "[data-slot=bot-card]",
  },
  {
    what: "the console's overview, opened from the navigation",
    page: () => "/registry",
    nav: "Сотрудники",
    endpoint: /^\/staff\/overview$/,
    place: "main",
    refetches: false,
    healed: "[data-slot=bot-card]",
  },
  {
    what: "the console's callers",
    page: () => "/staff",
    endpoint: /^\/staff\/callers$/,
    place: "[data-slot=callers-card]",
    refetches: true,
    healed: "[data-slot=caller-row]",
  },
  {
    what: "the console's alerts",
    page: () => "/staff",
    endpoint: /^\/staff\/alerts$/,
    place: "main",
    said: /Предупреждения не загрузились: сервер ответил/,
    refetches: true,
    healed: "#staff-alerts h2",
  },
  {
    what: "the console's pool",
    page: () => "/staff",
    endpoint: /^\/staff\/packs$/,
    place: "[data-slot=pool-card]",
    refetches: true,
    healed: "[data-slot=pool-card] [data-slot=pack-row]",
  },
  {
    what: "a caller",
    page: (ids) => `/staff/detail?id=${ids.caller}`,
    endpoint: /^\/staff\/callers\/\d+$/,
    place: "main",
    refetches: true,
    healed: "[data-slot=caller-stats] [data-slot=stat-tile]",
  },
  {
    what: "a caller's talks and touches",
    page: (ids) => `/staff/detail?id=${ids.caller}`,
    endpoint: /^\/staff\/callers\/\d+\/touches$/,
    place: "[data-slot=caller-talks]",
    refetches: true,
    healed: "[data-slot=caller-talks] li",
  },
  {
    what: "the archive",
    page: () => "/staff/archive",
    endpoint: /^\/staff\/archive$/,
    place: "main",
    refetches: false,
    healed: "[data-slot=archive-row]",
  },
  {
    what: "the birthdays",
    page: () => "/birthdays",
    endpoint: /^\/birthdays\/calendar$/,
    place: "main",
    refetches: false,
    healed: "[data-slot=birthdays-today] h2",
  },
  {
    what: "the birthdays, opened from the navigation",
    page: () => "/registry",
    nav: "Дни рождения",
    endpoint: /^\/birthdays\/calendar$/,
    place: "main",
    refetches: false,
    healed: "[data-slot=birthdays-today] h2",
  },
];

// A failing server and one whose answer is not what the page reads.
const faults = /** @type {const} */ ([
  ["500", /Сервер ответил ошибкой/i],
  ["empty object", /Сервер ответил непонятно/i],
]);

/** @param {unknown} answer */
function firstId(answer) {
  assert.ok(typeof answer === "object" && answer !== null && "items" in answer && Array.isArray(answer.items));
  /** @type {unknown[]} */
  const items = answer.items;
  const first = items[0];
  assert.ok(typeof first === "object" && first !== null && "id" in first);
  return Number(first.id);
}

/**
 * The page's own links keep the loopback server in the address, as the window keeps its
 * server: the router's history entries get the address query added.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} query
 */
async function keepServerInLinks(context, query) {
  await context.addInitScript((extra) => {
    const push = history.pushState.bind(history);
    history.pushState = (state, unused, address) => {
      const next = new URL(String(address), location.href);
      for (const [name, value] of new URLSearchParams(extra)) if (!next.searchParams.has(name)) next.searchParams.set(name, value);
      push(state, unused, next.pathname + next.search + next.hash);
    };
  }, query);
}

/**
 * Notes in the page whether the failure ever left its place.
 * @param {import("playwright-core").Page} page
 * @param {string} place
 * @param {RegExp} said
 */
async function watchFailure(page, place, said) {
  await page.evaluate(
    ({ selector, source }) => {
      const pattern = new RegExp(source, "i");
      const check = () => {
        const text = document.querySelector(selector)?.textContent ?? "";
        if (!pattern.test(text)) window.__failureLeft = text.slice(0, 200);
      };
      window.__failureLeft = null;
      new MutationObserver(check).observe(document.body, { childList: true, subtree: true, characterData: true });
    },
    { selector: place, source: said.source },
  );
}

export function staffFailureTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  /** @type {Ids} */
  let ids = { caller: 0 };

  before(async () => {
    demo = await startDemoServer();
    ids = { caller: firstId(await demoGet(demo.origin, "/staff/callers")) };
  });
  after(() => demo?.stop());

  for (const sample of cases) {
    for (const [fault, server] of faults) {
      it(`${sample.what}: ${fault} shows its failure with «Повторить», keeps it, and recovers`, async () => {
        const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
        await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
          const origin = new URL(url("/")).origin;
          /** @type {import("./loopbackDemo.mjs").Fault} */
          let answer = fault;
          const route = await routeDemo(context, origin, upstream, (path) => (sample.endpoint.test(path) ? answer : null));
          try {
            if (sample.nav) await keepServerInLinks(context, apiQuery(origin));
            const address = sample.page(ids);
            await page.goto(url(`${address}${address.includes("?") ? "&" : "?"}${apiQuery(origin)}`));
            if (sample.nav) {
              // The navigation's badge asked the failing server (and once again) before the page
              // opens; the page's own question then never comes back, so the failure it shows is
              // the one already known.
              await eventually(() => route.faulted.length >= 2, true, "the navigation asked the failing server", slow);
              answer = "hang";
              await page.getByRole("navigation").getByRole("link", { name: sample.nav, exact: true }).click();
            }

            const place = page.locator(sample.place);
            const said = sample.said ?? server;
            await place.filter({ hasText: said }).waitFor({ timeout: slow });
            const retry = place.getByRole("button", { name: /^(Повторить|Минутку…)$/ });
            await retry.waitFor();
            assert.match(await place.innerText(), said);
            assert.match(await place.innerText(), /Повторить|Минутку…/);

            if (sample.refetches) {
              // Two more failed answers: a background refetch and its retry came and went.
              await watchFailure(page, sample.place, said);
              const asked = route.faulted.length;
              await eventually(() => route.faulted.length >= asked + 2, true, "the page asked again", slow);
              await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
              assert.equal(await page.evaluate(() => window.__failureLeft), null, "the failure left its place while the page asked again");
            }

            answer = null;
            // «Повторить» is pressed once it may be; a background refetch may heal the page first.
            // Another part asking the same endpoint (a caller's touches beside the talks) failed
            // too, and heals by its own «Повторить».
            const main = page.getByRole("main");
            const press = main.getByRole("button", { name: "Повторить" }).first();
            await eventually(
              async () => {
                if ((await page.locator(sample.healed).first().isVisible()) && !said.test(await main.innerText())) return true;
                if ((await press.isVisible()) && (await press.getAttribute("aria-disabled")) !== "true") {
                  await press.click({ timeout: 1000 }).catch(() => {});
                }
                return false;
              },
              true,
              "the data once the server healed",
              slow,
            );
            await page.locator(sample.healed).first().waitFor({ timeout: slow });
            assert.doesNotMatch(await page.getByRole("main").innerText(), said);
          } finally {
            await route.stop();
          }
        });
      });
    }
  }

  it("shows the archive's title and whole client names at the window's smallest widths", async () => {
    await withPage("/staff/archive?fixture=demo", {}, async ({ page }) => {
      for (const width of [1180, 1152]) {
        await page.setViewportSize({ width, height: 760 });
        await page.getByRole("heading", { name: "Архив", level: 1 }).waitFor();
        await page.locator("[data-slot=archive-row]").first().waitFor();
        const cut = await page.evaluate(() => {
          const cells = [...document.querySelectorAll("h1, [data-slot=archive-row] td:nth-child(2) div")];
          return cells.filter((cell) => cell.scrollWidth > cell.clientWidth).map((cell) => cell.textContent);
        });
        assert.deepEqual(cut, [], `texts cut at ${width} px`);
        const [title, back] = await Promise.all([
          page.getByRole("heading", { name: "Архив", level: 1 }).boundingBox(),
          page.getByRole("main").getByRole("link", { name: "Сотрудники", exact: true }).boundingBox(),
        ]);
        assert.ok(title && back && title.x > back.x + back.width, "the title stands after the back link");
      }
    });
  });
}
