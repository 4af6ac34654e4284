// @ts-check
// Every page against answers hostile in size, from a loopback server: a list of 100,000 rows
// where a page of rows is due, and a dozen texts of 1 MiB. The page keeps answering scripts,
// never goes blank, refuses the oversized list with its Russian failure, and lays out no text
// longer than the cut.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { routeToHostile, startHostileServer } from "./hostileServer.mjs";
import { apiQuery, demoGet, startDemoServer } from "./loopbackDemo.mjs";
import { key } from "./session.mjs";

// A hang guard, not a speed test: a page that hangs never answers at all.
const answerWithin = 10_000;
// Bodies of tens of megabytes are made, sent and parsed on a machine running other tests.
const slow = 150_000;
const badAnswerText = "Сервер ответил непонятно — попробуйте ещё раз";
// The longest text laid out: a few cut texts run together, far below a megabyte.
const longestText = 32_768;
// The longest attribute but a field's value: every one drawn as text is cut on its own, to 4,000
// characters and "…".
const longestAttribute = 4_001;

/** @typedef {{ dataset: number, target: number, caller: number }} Ids */

/** @type {[string, (ids: Ids) => string][]} */
const routes = [
  ["/registry", () => "/registry"],
  ["/bases", () => "/bases"],
  ["/bases/detail", (ids) => `/bases/detail?id=${ids.dataset}`],
  ["/import", () => "/import"],
  ["/control", () => "/control"],
  ["/dyxless", () => "/dyxless"],
  ["/collect", () => "/collect"],
  ["/collect/detail", (ids) => `/collect/detail?id=${ids.target}`],
  ["/staff", () => "/staff"],
  ["/staff/detail", (ids) => `/staff/detail?id=${ids.caller}`],
  ["/staff/archive", () => "/staff/archive"],
  ["/access", () => "/access"],
  ["/birthdays", () => "/birthdays"],
];

/** @type {[string, import("./hostileServer.mjs").Hostility][]} */
const answers = [
  ["100,000 rows", "rows"],
  ["12 texts of 1 MiB", "texts"],
];

/**
 * The id of a list answer's first row.
 * @param {unknown} answer
 */
function firstId(answer) {
  const items = /** @type {{ items: { id: number }[] }} */ (answer).items;
  return Number(items[0]?.id);
}

/**
 * Fails when the page takes longer than `answerWithin` to run a script.
 * @param {import("playwright-core").Page} page
 * @param {string} when
 */
async function answersPromptly(page, when) {
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  /** @type {Promise<string>} */
  const hung = new Promise((resolve) => {
    timer = setTimeout(() => resolve("hung"), answerWithin);
  });
  const answer = await Promise.race([page.evaluate(() => "answered"), hung]);
  clearTimeout(timer);
  assert.equal(answer, "answered", `the page did not answer a script within ${answerWithin} ms ${when}`);
}

/**
 * What the page area shows, the longest text laid out anywhere in the document, and its longest
 * attribute with where it stands.
 * @param {import("playwright-core").Page} page
 */
const pageState = (page) =>
  page.evaluate(() => {
    const main = document.querySelector("main");
    let longest = 0;
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) longest = Math.max(longest, node.textContent?.length ?? 0);
    let attribute = { length: 0, at: "" };
    for (const element of document.querySelectorAll("*")) {
      for (const { name, value } of element.attributes) {
        // What a field holds to be edited is kept whole.
        if (name === "value" && element instanceof HTMLInputElement) continue;
        if (value.length > attribute.length) attribute = { length: value.length, at: `${element.tagName.toLowerCase()}[${name}]` };
      }
    }
    return { text: main instanceof HTMLElement ? main.innerText : "", longest, attribute };
  });

export function hostileSizesTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  /** @type {Ids} */
  let ids = { dataset: 0, target: 0, caller: 0 };

  before(async () => {
    demo = await startDemoServer();
    const [datasets, targets, callers] = await Promise.all(
      ["/datasets", "/places/targets", "/staff/callers"].map((path) =>
        demoGet(/** @type {NonNullable<typeof demo>} */ (demo).origin, path),
      ),
    );
    ids = { dataset: firstId(datasets), target: firstId(targets), caller: firstId(callers) };
  });
  after(() => demo?.stop());

  // The staff page polls its callers and its alerts every 5 s. Only the callers list is hostile;
  // the alerts answer as the demo does, and each of their polls shows the page's time has moved
  // on a period. The page's clock is driven, so no test waits the periods out.
  it("a list refused for its size is not asked again by the page's polling", { timeout: 2 * slow }, async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    const hostile = await startHostileServer(upstream, "rows");
    const period = 5000;
    try {
      await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
        const origin = new URL(url("/")).origin;
        await context.route(`${origin}/v1/**`, (route) => {
          const address = new URL(route.request().url());
          const to = address.pathname === "/v1/staff/callers" ? hostile.origin : upstream;
          const headers = { ...route.request().headers(), authorization: `Bearer ${key}` };
          return route.continue({ url: `${to}${address.pathname}${address.search}`, headers });
        });
        const asked = { callers: 0, alertsAnswered: 0 };
        page.on("request", (request) => {
          if (new URL(request.url()).pathname === "/v1/staff/callers") asked.callers += 1;
        });
        page.on("requestfinished", (request) => {
          if (new URL(request.url()).pathname === "/v1/staff/alerts") asked.alertsAnswered += 1;
        });
        await page.clock.install();
        await page.goto(url(`/staff?${apiQuery(origin)}`));
        const callers = page.locator("[data-slot=callers-card]");
        await callers.getByText(badAnswerText).waitFor({ timeout: slow });
        const refused = asked.callers;
        assert.ok(hostile.changed.includes("/v1/staff/callers"), "the callers list was served hostile");

        for (let n = 1; n <= 4; n += 1) {
          const alerts = asked.alertsAnswered;
          await page.clock.runFor(period);
          await eventually(() => asked.alertsAnswered > alerts, true, `the alerts polled in period ${n}`, slow);
        }
        assert.equal(asked.callers, refused, `the refused callers list was asked again over 4 periods`);
        await callers.getByText(badAnswerText).waitFor();
      });
    } finally {
      await hostile.stop();
    }
  });

  for (const [route, address] of routes) {
    for (const [what, hostility] of answers) {
      it(`${route} with ${what} stays responsive and shows no megabyte`, { timeout: 4 * slow }, async () => {
        const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
        const hostile = await startHostileServer(upstream, hostility);
        try {
          await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
            const origin = new URL(url("/")).origin;
            await routeToHostile(context, origin, hostile.origin);
            const path = address(ids);
            await page.goto(url(`${path}${path.includes("?") ? "&" : "?"}${apiQuery(origin)}`));
            const until = Date.now() + slow;
            /** @type {Awaited<ReturnType<typeof pageState>>} */
            let state;
            // Until the page has settled on what it shows for the hostile answers: its failure,
            // or its data with the long texts cut.
            for (;;) {
              await answersPromptly(page, `on ${route}`);
              state = await pageState(page);
              const settled =
                hostility === "rows" ? state.text.includes(badAnswerText) : hostile.changed.length > 0 && state.text.includes("…");
              if (settled || Date.now() > until) break;
              await new Promise((resolve) => setTimeout(resolve, 250));
            }
            assert.ok(hostile.changed.length > 0, "a hostile answer was served");
            assert.match(state.text, /[А-Яа-яЁё]{3,}/, "the page area went blank");
            assert.ok(state.longest <= longestText, `a text of ${state.longest} characters was laid out`);
            assert.ok(
              state.attribute.length <= longestAttribute,
              `an attribute of ${state.attribute.length} characters was put on the page: ${state.attribute.at}`,
            );
            if (hostility === "rows") {
              assert.ok(state.text.includes(badAnswerText), `no failure sentence on ${route}: ${state.text.slice(0, 300)}`);
            }
            await answersPromptly(page, `after ${route} settled`);
          });
        } finally {
          await hostile.stop();
        }
      });
    }
  }
}
