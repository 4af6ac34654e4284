// @ts-check
// How soon the new-target dialog is usable with a long city list, in Chromium:
// `node e2e/citiesDialog.bench.mjs` (BENCH_CITIES=1100,5000 and BENCH_RUNS=3 unless set).
// A stand-in server on the page's own origin answers the places dashboard with no targets and
// the city list. Each run reports, from the action to the first frame after its result shows:
// the click on «Добавить сбор» until the city field is ready, Enter on the field until its list
// shows, and End, nine steps up and Enter until the tenth city from the end is the chosen one;
// each with the longest task meanwhile.
import { standIn } from "./bench.mjs";
import { manyCities, newTargetServer } from "./collectPage.mjs";
import { setUp, tearDown, withPage } from "./harness.mjs";
import { key } from "./session.mjs";

const sizes = (process.env.BENCH_CITIES ?? "1100,5000").split(",").map(Number);
const runs = Number(process.env.BENCH_RUNS ?? 3);

/** @typedef {{ ms: number, longest: number, shows: string }} Timing */

/**
 * Runs `act` and answers the time from just before it to the first frame in which `ready`
 * (one of the conditions below, with `far` the city to be chosen) holds, and the longest task.
 * @param {import("playwright-core").Page} page
 * @param {"dialog" | "list" | "picked"} ready
 * @param {() => Promise<void>} act
 * @param {string} [far]
 * @returns {Promise<Timing>}
 */
async function timed(page, ready, act, far = "") {
  await page.evaluate(() => {
    const bench = { start: performance.now(), longest: 0 };
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) bench.longest = Math.max(bench.longest, entry.duration);
    }).observe({ type: "longtask" });
    Object.assign(window, { bench });
  });
  await act();
  return page.evaluate(
    ({ ready, far }) =>
      new Promise((resolve) => {
        const { bench } = /** @type {{ bench: { start: number, longest: number } }} */ (/** @type {unknown} */ (window));
        const field = () => /** @type {HTMLButtonElement | null} */ (document.querySelector("[role=dialog] #new-target-city"));
        const holds = {
          dialog: () => Boolean(field() && !field()?.disabled),
          list: () => document.querySelector("[role=option]") !== null,
          picked: () => field()?.textContent === far && document.querySelector("[role=listbox]") === null,
        };
        const tick = () => {
          const ms = performance.now() - bench.start;
          const shows = field()?.textContent ?? "";
          if (holds[ready]()) resolve({ ms, longest: bench.longest, shows });
          else if (ms > 120_000) resolve({ ms: Number.NaN, longest: bench.longest, shows });
          else requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    { ready, far },
  );
}

const shown = (/** @type {Timing} */ t) =>
  Number.isNaN(t.ms)
    ? `not within 2 minutes, the field shows «${t.shows}»`
    : `${t.ms.toFixed(0)} ms (longest task ${t.longest.toFixed(0)} ms)`;

await setUp();
try {
  for (const count of sizes) {
    const cities = manyCities(count);
    const far = cities[count - 10]?.name ?? "";
    for (let run = 1; run <= runs; run++) {
      await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
        const origin = new URL(url("/")).origin;
        await standIn(context, origin, newTargetServer(cities));
        await page.goto(url(`/collect?fixture=off&api=${encodeURIComponent(origin)}`));
        const add = page.getByRole("button", { name: "Добавить сбор" });
        await add.waitFor({ timeout: 60_000 });
        // The lists are asked for when the dialog opens, as a user finds them.
        const dialog = await timed(page, "dialog", () => add.click());
        await page.getByRole("dialog").locator("#new-target-city").focus();
        const list = await timed(page, "list", () => page.keyboard.press("Enter"));
        const picked = await timed(
          page,
          "picked",
          async () => {
            await page.keyboard.press("End");
            for (let step = 0; step < 9; step++) await page.keyboard.press("ArrowUp");
            await page.keyboard.press("Enter");
          },
          far,
        );
        console.log(
          `${count} cities, run ${run}: dialog ready ${shown(dialog)}; list shown ${shown(list)}; far city picked ${shown(picked)}`,
        );
      });
    }
  }
} finally {
  await tearDown();
}
