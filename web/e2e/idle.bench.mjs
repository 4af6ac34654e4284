// @ts-check
// The main thread's share of a core while a page sits idle in Chromium at 1440×900:
// `node e2e/idle.bench.mjs [seconds]`. Opens each route on the demo data, lets it settle, then
// reads the renderer's task time (CDP Performance metrics) over the window, with motion allowed
// and with reduced motion. Idle here means nobody touches the page; polls and motion go on.
import { setUp, tearDown, withPage } from "./harness.mjs";

const seconds = Number(process.argv[2] ?? 5);
const settleMs = 3000;

/** What shows once a route has drawn its data. */
const routes = [
  { path: "/", ready: "[data-slot=bothub-flask]" },
  { path: "/registry", ready: "[data-slot=registry-row]" },
];

/**
 * @param {import("playwright-core").CDPSession} cdp
 * @returns {Promise<Record<string, number>>}
 */
async function metrics(cdp) {
  const { metrics: list } = await cdp.send("Performance.getMetrics");
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

await setUp();
try {
  for (const route of routes) {
    for (const reducedMotion of /** @type {const} */ (["no-preference", "reduce"])) {
      await withPage(`${route.path}?fixture=demo`, { allowConsoleErrors: true }, async ({ page }) => {
        await page.emulateMedia({ reducedMotion });
        await page.locator(route.ready).first().waitFor();
        await page.mouse.move(0, 0);
        await page.waitForTimeout(settleMs);
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
        const before = await metrics(cdp);
        const start = performance.now();
        await page.waitForTimeout(seconds * 1000);
        const after = await metrics(cdp);
        const wall = (performance.now() - start) / 1000;
        const share = (/** @type {string} */ name) => (((after[name] ?? 0) - (before[name] ?? 0)) / wall) * 100;
        console.log(
          `${route.path.padEnd(10)} motion ${reducedMotion === "reduce" ? "reduced" : "allowed"}: main thread busy ` +
            `${share("TaskDuration").toFixed(1)} % (script ${share("ScriptDuration").toFixed(1)} %, ` +
            `style ${share("RecalcStyleDuration").toFixed(1)} %, layout ${share("LayoutDuration").toFixed(1)} %) over ${wall.toFixed(1)} s`,
        );
      });
    }
  }
} finally {
  await tearDown();
}
