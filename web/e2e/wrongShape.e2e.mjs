// @ts-check
// Every area against a server that answers in the wrong shape: the demo server's answers on
// loopback, with one field or record broken on the way. Whatever the page makes of it, the
// window chrome stays, the page area speaks Russian, the other pages still open, and the
// router's English developer screen never shows.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, demoGet, emptyBody, routeDemo, startDemoServer } from "./loopbackDemo.mjs";

// Each page here loads twice over and from a second server; a loaded machine needs a while.
const slow = 60_000;

/**
 * @typedef {{ dataset: number, target: number }} Ids
 * @typedef {(body: unknown) => unknown} Breaker
 * @typedef {{ area: string, what: string, page: (ids: Ids) => string, breaks: [RegExp, Breaker][] }} Case
 */

/**
 * An object of an answer, to be taken apart.
 * @param {unknown} value
 * @returns {Record<string, unknown>}
 */
function record(value) {
  assert.ok(typeof value === "object" && value !== null && !Array.isArray(value), "an object");
  return /** @type {Record<string, unknown>} */ (value);
}

/**
 * A list of an answer.
 * @param {unknown} value
 * @returns {unknown[]}
 */
function list(value) {
  assert.ok(Array.isArray(value), "a list");
  return value;
}

/**
 * The object with one field changed.
 * @param {unknown} body @param {string} field @param {(value: unknown) => unknown} change
 */
const changed = (body, field, change) => ({ ...record(body), [field]: change(record(body)[field]) });

/**
 * The object with each row of one list field changed.
 * @param {unknown} body @param {string} field @param {(row: unknown) => unknown} change
 */
const eachRow = (body, field, change) => changed(body, field, (rows) => list(rows).map(change));

/** @param {unknown} calendar @param {(person: unknown) => unknown} change */
const everyPerson = (calendar, change) => eachRow(calendar, "days", (day) => eachRow(day, "items", change));

/** A job list whose results the interface does not know. @param {unknown} b */
const unknownResults = (b) => changed(b, "done", (done) => eachRow(done, "items", (j) => ({ ...record(j), result: "phone_and_email" })));

/** @type {Case[]} */
const cases = [
  { area: "register", what: "items: null", page: () => "/registry", breaks: [[/^\/registry$/, (b) => ({ ...record(b), items: null })]] },
  {
    area: "register",
    what: "a row null",
    page: () => "/registry",
    breaks: [[/^\/registry$/, (b) => changed(b, "items", (items) => [null, ...list(items)])]],
  },
  { area: "datasets", what: "items: null", page: () => "/bases", breaks: [[/^\/datasets$/, (b) => ({ ...record(b), items: null })]] },
  {
    area: "datasets",
    what: "a name that is a number",
    page: (ids) => `/bases/detail?id=${ids.dataset}`,
    breaks: [[/^\/datasets\/\d+$/, (b) => ({ ...record(b), name: 42 })]],
  },
  {
    area: "datasets",
    what: "a methods row null",
    page: (ids) => `/bases/detail?id=${ids.dataset}`,
    breaks: [[/^\/datasets\/\d+\/methods$/, (b) => [null, ...list(b)]]],
  },
  { area: "import", what: "a row null", page: () => "/import", breaks: [[/^\/imports$/, (b) => [null, ...list(b)]]] },
  { area: "import", what: "an empty body", page: () => "/import", breaks: [[/^\/imports$/, () => emptyBody]] },
  {
    area: "methods",
    what: "an unknown phase and an unknown result on the start page",
    page: () => "/",
    breaks: [
      [/^\/overview$/, (b) => changed(b, "telegram", (live) => ({ ...record(live), phase: "paused" }))],
      [/^\/telegram\/runtime\/status$/, (b) => changed(b, "live", (live) => ({ ...record(live), phase: "paused" }))],
      [/^\/pipeline$/, unknownResults],
    ],
  },
  {
    area: "methods",
    what: "an unknown phase and an unknown result on the Dukhless page",
    page: () => "/dyxless",
    breaks: [
      [/^\/telegram\/runtime\/status$/, (b) => changed(b, "live", (live) => ({ ...record(live), phase: "paused" }))],
      [/^\/pipeline$/, unknownResults],
    ],
  },
  { area: "methods", what: "a methods list null", page: () => "/bothub", breaks: [[/^\/methods$/, () => null]] },
  {
    area: "places",
    what: "the robot record null",
    page: () => "/collect",
    breaks: [[/^\/places\/overview$/, (b) => ({ ...record(b), robot: null })]],
  },
  {
    area: "places",
    what: "an empty body for the places",
    page: (ids) => `/collect/detail?id=${ids.target}`,
    breaks: [[/^\/places$/, () => emptyBody]],
  },
  {
    area: "places",
    what: "messengers: null",
    page: (ids) => `/collect/detail?id=${ids.target}`,
    breaks: [[/^\/places$/, (b) => eachRow(b, "items", (p) => ({ ...record(p), messengers: null }))]],
  },
  {
    area: "staff",
    what: "a caller's today: null",
    page: () => "/staff",
    breaks: [[/^\/staff\/callers$/, (b) => eachRow(b, "items", (c) => ({ ...record(c), today: null }))]],
  },
  {
    area: "staff",
    what: "phones: null",
    page: () => "/birthdays",
    breaks: [[/^\/birthdays\/calendar$/, (b) => everyPerson(b, (person) => ({ ...record(person), phones: null }))]],
  },
  { area: "access", what: "items: null", page: () => "/access", breaks: [[/^\/access-keys$/, (b) => ({ ...record(b), items: null })]] },
  {
    area: "access",
    what: "a key record null",
    page: () => "/access",
    breaks: [[/^\/access-keys$/, (b) => changed(b, "items", (items) => [null, ...list(items)])]],
  },
  { area: "connection", what: "an empty body", page: () => "/connection", breaks: [[/^\/system\/status$/, () => emptyBody]] },
];

// Words a failure in English would show.
const englishFailure =
  /Unexpected Application Error|Hey developer|is not iterable|is not a function|Cannot read properties|\bundefined\b|\bnull\b|\bNaN\b/;

/** The id of a list answer's first row. @param {unknown} answer */
const firstId = (answer) => Number(record(list(record(answer).items)[0]).id);

export function wrongShapeTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  /** @type {Ids} */
  let ids = { dataset: 0, target: 0 };

  before(async () => {
    demo = await startDemoServer();
    const [datasets, targets] = await Promise.all([demoGet(demo.origin, "/datasets"), demoGet(demo.origin, "/places/targets")]);
    ids = { dataset: firstId(datasets), target: firstId(targets) };
  });
  after(() => demo?.stop());

  it("a page whose code does not load shows the failure in the frame, and «Повторить» brings it", async () => {
    await withPage("/registry?fixture=demo", { allowConsoleErrors: true }, async ({ page, context }) => {
      await page.getByRole("heading", { name: "Реестр", level: 1 }).waitFor({ timeout: slow });
      const refuse = "**/assets/DyxlessPage-*.js";
      await context.route(refuse, (route) => route.abort());
      await page.getByRole("navigation").getByRole("link", { name: "Духлес" }).click();
      const main = page.getByRole("main");
      await main.getByRole("heading", { name: "Не удалось открыть страницу", level: 1 }).waitFor({ timeout: slow });
      await context.unroute(refuse);
      await main.getByRole("button", { name: "Повторить" }).click();
      await main.getByRole("heading", { name: "Духлес", level: 1 }).waitFor({ timeout: slow });
      assert.equal(new URL(page.url()).pathname, "/dyxless");
    });
  });

  for (const wrong of cases) {
    it(`${wrong.area}: ${wrong.what} leaves the frame standing`, async () => {
      const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
      await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
        const origin = new URL(url("/")).origin;
        // The developer screen, had it ever been drawn.
        await context.addInitScript(() => {
          window.__developerScreen = false;
          new MutationObserver(() => {
            // The script runs before the page has a body.
            const body = /** @type {HTMLElement | null} */ (document.body);
            if (/Unexpected Application Error|Hey developer/.test(body?.textContent ?? "")) window.__developerScreen = true;
          }).observe(document, { childList: true, subtree: true, characterData: true });
        });
        const route = await routeDemo(
          context,
          origin,
          upstream,
          (path) => wrong.breaks.find(([pattern]) => pattern.test(path))?.[1] ?? null,
        );
        try {
          await checkPage(page, url, origin, wrong, ids);
        } finally {
          // Answers still on their way when the page closes are dropped.
          await route.stop();
        }
        assert.ok(route.faulted.length > 0, "a broken answer was served");
      });
    });
  }
}

/**
 * Opens the case's page with the broken answers, checks the frame and the page area, then
 * opens another section.
 * @param {import("playwright-core").Page} page
 * @param {(path: string) => string} url
 * @param {string} origin
 * @param {Case} wrong
 * @param {Ids} ids
 */
async function checkPage(page, url, origin, wrong, ids) {
  const address = wrong.page(ids);
  const first = page.waitForResponse(
    (response) => {
      const { pathname } = new URL(response.url());
      return pathname.startsWith("/v1/") && wrong.breaks.some(([pattern]) => pattern.test(pathname.slice("/v1".length)));
    },
    { timeout: slow },
  );
  await page.goto(url(`${address}${address.includes("?") ? "&" : "?"}${apiQuery(origin)}`));
  await (await first).finished();
  // The answer has reached the page: let its queries and the drawing take their turns.
  await page.evaluate(async () => {
    for (let turn = 0; turn < 5; turn++) {
      await new Promise((resolve) => setTimeout(resolve, 0));
      await new Promise((resolve) => requestAnimationFrame(resolve));
    }
  });

  const navigation = page.getByRole("navigation");
  await navigation.getByRole("link").first().waitFor({ timeout: slow });
  const main = page.getByRole("main");
  await eventually(async () => /[А-Яа-яЁё]{3,}/.test(await main.innerText()), true, "the page area speaks Russian", slow);
  assert.doesNotMatch(await main.innerText(), englishFailure);

  // Another section still opens.
  const [label, route] = address.startsWith("/registry") ? ["Базы", "/bases"] : ["Реестр", "/registry"];
  await navigation.getByRole("link", { name: label, exact: true }).click();
  await eventually(() => new URL(page.url()).pathname, route, "the other section's address", slow);
  await main.getByRole("heading", { level: 1, name: label }).waitFor({ timeout: slow });
  assert.equal(await page.getByRole("heading", { name: "Не удалось открыть страницу" }).count(), 0);

  assert.equal(await page.evaluate(() => window.__developerScreen), false, "the developer screen was drawn");
}
