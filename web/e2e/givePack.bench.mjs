// @ts-check
// How soon the give-pack dialog is usable with many callers, in Chromium:
// `node e2e/givePack.bench.mjs` (BENCH_CALLERS=100,1100,5000 and BENCH_RUNS=3 unless set).
// A stand-in server answers /staff with that many callers (every fourth blocked) and one
// collection target. Each run reports the time from the click on the page's «Выдать базу» to the
// first frame in which the dialog shows a receiver to choose, the longest task meanwhile, how
// many receivers are drawn and how tall the dialog is in a 1440×900 window.
import { withStandIn } from "./bench.mjs";
import { givePackServer } from "./passOnPage.mjs";

const sizes = (process.env.BENCH_CALLERS ?? "100,1100,5000").split(",").map(Number);
const runs = Number(process.env.BENCH_RUNS ?? 3);
const receiver = "[role=dialog] [role=checkbox], [role=dialog] [role=option]";

for (const count of sizes) {
  for (let run = 1; run <= runs; run++) {
    await withStandIn(givePackServer(count), async ({ page, url, api }) => {
      await page.goto(url(`/staff?fixture=off&api=${api}`));
      // The callers are on the page before the dialog asks for them, as a user finds them.
      await page.locator("[data-slot=caller-row]").first().waitFor({ timeout: 120_000 });
      const give = page.getByRole("button", { name: "Выдать базу", exact: true });
      await page.evaluate(() => {
        const bench = { start: 0, longest: 0 };
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) bench.longest = Math.max(bench.longest, entry.duration);
        }).observe({ type: "longtask" });
        document.addEventListener("pointerdown", () => (bench.start = performance.now()), { capture: true, once: true });
        Object.assign(window, { bench });
      });
      await give.click();
      const { ms, longest } = await page.evaluate(
        (receiver) =>
          /** @type {Promise<{ ms: number, longest: number }>} */ (
            new Promise((resolve) => {
              const { bench } = /** @type {{ bench: { start: number, longest: number } }} */ (/** @type {unknown} */ (window));
              const tick = () => {
                const ms = performance.now() - bench.start;
                if (document.querySelector(receiver)) resolve({ ms, longest: bench.longest });
                else if (ms > 120_000) resolve({ ms: Number.NaN, longest: bench.longest });
                else requestAnimationFrame(tick);
              };
              requestAnimationFrame(tick);
            })
          ),
        receiver,
      );
      const drawn = await page.locator(receiver).count();
      const height = await page.getByRole("dialog").evaluate((dialog) => Math.round(dialog.getBoundingClientRect().height));
      console.log(
        `${count} callers, run ${run}: dialog usable ${Number.isNaN(ms) ? "not within 2 minutes" : `${ms.toFixed(0)} ms`} (longest task ${longest.toFixed(0)} ms, ${drawn} receivers drawn, dialog ${height} px tall)`,
      );
    });
  }
}
