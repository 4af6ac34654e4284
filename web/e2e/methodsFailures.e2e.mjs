// @ts-check
// The start page, the two method pages and the review queue against a server that fails
// or answers in the wrong shape on one endpoint at a time: the card or page that draws from
// it shows its Russian failure with «Повторить» (never "no data yet" or a made-up value),
// keeps it while the page asks again in the background, and shows the data once the server
// has healed. And a launch row's «Пауза» keeps the keyboard focus while it runs and hands it
// to «Продолжить».
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, routeDemo, startDemoServer } from "./loopbackDemo.mjs";

const slow = 60_000;
const badAnswer = "Сервер ответил непонятно — попробуйте ещё раз";

/**
 * One broken endpoint on one page. `regions` are the parts that must show the failure, each
 * with the sentence a failed server gives there (null: the error's own); `healed` shows the
 * data; `polled` endpoints are asked again by themselves, so the failure must stay through that.
 * @typedef {{ selector: string, own: string | null }} Region
 * @typedef {{
 *   page: string, endpoint: string, broken: RegExp[], regions: Region[], healed: string,
 *   polled: boolean, faults: ("500" | "404" | "html" | "cut" | "empty object")[], shows?: string,
 *   timeless?: boolean
 * }} Case
 */

// The page's notice above stale data, or its large failure without any.
const notice = "main :is([data-slot=inline-notice], [data-slot=empty-state])";
const bothFaults = /** @type {const} */ (["500", "empty object"]);

/** @type {Case[]} */
const cases = [
  {
    page: "/dyxless",
    endpoint: "/campaigns",
    broken: [/^\/campaigns$/],
    regions: [{ selector: "[data-slot=launches-card]", own: "Запуски не загрузились" }],
    healed: "[data-slot=launch-row]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/dyxless",
    endpoint: "/pipeline",
    broken: [/^\/pipeline$/],
    regions: [
      { selector: "[data-slot=method-results]", own: "Результаты не загрузились" },
      { selector: "[data-slot=method-journal]", own: "Журнал не загрузился" },
    ],
    healed: "[data-slot=method-results] li",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/dyxless",
    endpoint: "/telegram/runtime/status",
    // The overview carries the bot's state too: the page is stale, not empty.
    broken: [/^\/telegram\/runtime\/status$/],
    regions: [{ selector: notice, own: null }],
    healed: "[data-slot=player-card]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/dyxless",
    endpoint: "/telegram/runtime/status and /overview",
    broken: [/^\/telegram\/runtime\/status$/, /^\/overview$/],
    regions: [{ selector: notice, own: null }],
    healed: "[data-slot=player-card]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/bothub",
    endpoint: "/overview",
    // The methods list still gives the status: the page is stale and names no made-up time.
    broken: [/^\/overview$/],
    regions: [{ selector: notice, own: null }],
    healed: "[data-slot=player-card]",
    polled: true,
    faults: ["500", "404", "html", "cut", "empty object"],
    shows: "[data-slot=player-card]",
    timeless: true,
  },
  {
    page: "/bothub",
    endpoint: "/overview and /methods",
    broken: [/^\/overview$/, /^\/methods$/],
    regions: [{ selector: notice, own: null }],
    healed: "[data-slot=player-card]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/bothub",
    endpoint: "/campaigns",
    broken: [/^\/campaigns$/],
    regions: [{ selector: "[data-slot=launches-card]", own: "Запуски не загрузились" }],
    healed: "[data-slot=launch-row]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/bothub",
    endpoint: "/pipeline",
    broken: [/^\/pipeline$/],
    regions: [
      { selector: "[data-slot=method-results]", own: "Результаты не загрузились" },
      { selector: "[data-slot=method-journal]", own: "Журнал не загрузился" },
    ],
    healed: "[data-slot=method-results] li",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/control",
    endpoint: "/reviews/summary",
    broken: [/^\/reviews\/summary$/],
    regions: [{ selector: "main", own: "Список не загрузился" }],
    healed: "[data-review-id]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/control",
    endpoint: "/reviews",
    broken: [/^\/reviews$/],
    regions: [{ selector: "[data-slot=review-group]", own: "Список не загрузился" }],
    healed: "[data-review-id]",
    polled: false,
    faults: ["500", "404", "html", "cut", "empty object"],
  },
  {
    page: "/",
    endpoint: "/overview",
    broken: [/^\/overview$/],
    regions: [{ selector: notice, own: null }],
    healed: "[data-slot=coverage-figure]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/",
    endpoint: "/telegram/runtime/status",
    broken: [/^\/telegram\/runtime\/status$/],
    regions: [{ selector: notice, own: null }],
    healed: "[data-slot=dukhless-status-line]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/",
    endpoint: "/methods",
    broken: [/^\/methods$/],
    regions: [{ selector: notice, own: null }],
    healed: "[data-slot=coverage-figure]",
    polled: true,
    faults: [...bothFaults],
  },
  {
    page: "/",
    endpoint: "/pipeline",
    broken: [/^\/pipeline$/],
    regions: [{ selector: '[data-slot=dashboard-card]:has(h2:text-is("Конвейер"))', own: "Конвейер не загрузился" }],
    healed: "[data-slot=pipeline-job]",
    polled: true,
    faults: [...bothFaults],
  },
];

// Texts that stand for "no data" or a made-up value, never right while a load has failed.
const mustNotShow = /Запусков пока нет|Пока ничего не найдено|Событий пока нет|Всё разобрано/;

/**
 * What a part says for a fault. A body that is not JSON fails with the parser's own error,
 * which names no server sentence: a view with its own sentence shows that, a notice reads it
 * as no connection.
 * @param {Case["faults"][number]} fault @param {Region} region
 */
function sentence(fault, region) {
  if (fault === "500") return region.own ?? "Сервер ответил ошибкой";
  if (fault === "404") return region.own ?? "Не найдено";
  if (fault === "html" || fault === "cut") return region.own ?? "Нет связи с сервером";
  return badAnswer;
}

export function methodsFailureTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  before(async () => {
    demo = await startDemoServer();
  });
  after(() => demo?.stop());

  for (const broken of cases) {
    for (const fault of broken.faults) {
      it(`${broken.page}: ${broken.endpoint} answering ${fault} shows its failure with «Повторить», then recovers`, async () => {
        const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
        await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
          const origin = new URL(url("/")).origin;
          let healthy = false;
          const route = await routeDemo(context, origin, upstream, (path, method) =>
            !healthy && method === "GET" && broken.broken.some((pattern) => pattern.test(path)) ? fault : null,
          );
          try {
            await checkCase(page, url(`${broken.page}?${apiQuery(origin)}`), broken, fault, route.faulted, () => {
              healthy = true;
            });
          } finally {
            await route.stop();
          }
        });
      });
    }
  }

  it("/dyxless: a launch row's «Пауза» keeps the focus while it runs, then hands it to «Продолжить»", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, () => null);
      /** @type {() => void} */
      let release = () => {};
      const held = new Promise((resolve) => {
        release = () => resolve(undefined);
      });
      // The pause request waits until the test has looked at the busy button.
      await page.route("**/v1/campaigns/*/pause", async (request) => {
        await held;
        await request.fallback();
      });
      try {
        await page.goto(url(`/dyxless?${apiQuery(origin)}`));
        const row = page
          .locator("[data-slot=launch-row]")
          .filter({ has: page.getByRole("button", { name: "Пауза" }) })
          .first();
        const pause = row.getByRole("button", { name: "Пауза" });
        await pause.waitFor({ timeout: slow });
        const id = await row.getAttribute("data-launch-id");
        assert.ok(id, "the row names its launch");
        await pause.focus();
        await page.keyboard.press("Enter");
        await eventually(() => pause.getAttribute("aria-disabled"), "true", "the button turned busy");
        assert.equal(await pause.evaluate((button) => button === document.activeElement), true, "the busy button keeps the focus");
        release();
        const resume = page.locator(`[data-slot=launch-row][data-launch-id="${id}"]`).getByRole("button", { name: "Продолжить" });
        await resume.waitFor({ timeout: slow });
        await eventually(() => resume.evaluate((button) => button === document.activeElement), true, "the focus moved to «Продолжить»");
        // The keyboard carries on from there, not from the page's start.
        await page.keyboard.press("Tab");
        assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Отменить запуск");
      } finally {
        release();
        await route.stop();
      }
    });
  });
}

/**
 * @param {import("playwright-core").Page} page
 * @param {string} address
 * @param {Case} broken
 * @param {Case["faults"][number]} fault
 * @param {string[]} faulted
 * @param {() => void} heal
 */
async function checkCase(page, address, broken, fault, faulted, heal) {
  await page.goto(address);
  const main = page.getByRole("main");
  for (const region of broken.regions) {
    const box = page.locator(region.selector).first();
    await box.getByText(sentence(fault, region), { exact: true }).first().waitFor({ timeout: slow });
    await box.getByRole("button", { name: "Повторить" }).first().waitFor();
  }
  if (broken.shows) await page.locator(broken.shows).waitFor();
  assert.doesNotMatch(await main.innerText(), mustNotShow);
  // Data that never came has no time to be "as of".
  if (broken.timeless) assert.doesNotMatch(await main.innerText(), /Данные на/);

  // The page asks again by itself: the failure stays in place meanwhile, never placeholders.
  if (broken.polled) {
    const first = broken.regions[0];
    assert.ok(first);
    const failure = page.locator(first.selector).first().getByText(sentence(fault, first), { exact: true }).first();
    const start = faulted.length;
    const until = Date.now() + slow;
    let settledAt = 0;
    while (settledAt === 0 || Date.now() < settledAt + 1000) {
      assert.equal(await failure.isVisible(), true, "the failure stayed while the page asked again");
      assert.ok(Date.now() < until, "the page asked again");
      // Two more failed answers: a whole refetch with its retry.
      if (settledAt === 0 && faulted.length >= start + 2) settledAt = Date.now();
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.doesNotMatch(await main.innerText(), mustNotShow);
  }

  heal();
  // Each part's «Повторить», until its failure is gone; a polled part may recover by itself first.
  await eventually(
    async () => {
      let failing = false;
      for (const region of broken.regions) {
        for (const part of await page.locator(region.selector).all()) {
          const failure = part.getByText(sentence(fault, region), { exact: true });
          if ((await failure.count()) === 0) continue;
          failing = true;
          const retry = part.getByRole("button", { name: "Повторить" }).first();
          await retry.click({ timeout: 1000 }).catch(() => {});
        }
      }
      return failing;
    },
    false,
    "the failure went once the server healed",
    slow,
  );
  await page.locator(broken.healed).first().waitFor({ timeout: slow });
}
