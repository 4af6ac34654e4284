// @ts-check
// A stand-in server on the page's own origin (for the benchmarks and for page tests that watch
// the page's requests), and what the frame-time benchmarks share: a signed-in page on it, a
// scroll driven one step per frame, and the figures printed from the frame times.
import { setUp, tearDown, withPage } from "./harness.mjs";

const key = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";

/** The signed-in owner that every stand-in answers /me with. */
export const owner = { name: "Владелец", role: "owner", key_id: 1, legacy: false };

/**
 * One page of a register of `total` companies made by `company(i)`, as GET /registry answers.
 * @param {URL} url
 * @param {number} total
 * @param {(i: number) => unknown} company
 */
export function registryPage(url, total, company) {
  const from = Number(url.searchParams.get("cursor") ?? 0);
  const to = Math.min(total, from + Number(url.searchParams.get("limit") ?? 100));
  return { items: Array.from({ length: to - from }, (_, k) => company(from + k)), next_cursor: to < total ? String(to) : null };
}

/**
 * Builds the interface, opens a signed-in page whose API is `answer` (see standIn) and runs
 * `body` with it and the API's address.
 * @param {(url: URL) => unknown} answer
 * @param {(open: import("./harness.mjs").OpenPage & { api: string }) => Promise<void>} body
 */
export async function withStandIn(answer, body) {
  await setUp();
  try {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async (open) => {
      const origin = new URL(open.url("/")).origin;
      await standIn(open.context, origin, answer);
      await body({ ...open, api: encodeURIComponent(origin) });
    });
  } finally {
    await tearDown();
  }
}

/**
 * Answers the page's API requests on `origin` with `answer(url)` as JSON, or 404 for null.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} origin
 * @param {(url: URL) => unknown} answer
 */
export async function standIn(context, origin, answer) {
  await context.route(`${origin}/v1/**`, (route) => {
    const body = answer(new URL(route.request().url()));
    return route.fulfill({
      status: body === null ? 404 : 200,
      contentType: "application/json",
      body: JSON.stringify(body ?? { detail: "Not Found" }),
    });
  });
}

/**
 * Scrolls the element found by `selector` from the top by `BENCH_STEP` pixels (240 unless set)
 * every frame for `count` frames, starting over at the end. Answers the frame times (the first
 * ten left out) and how many tasks took over 50 ms meanwhile.
 * @param {import("playwright-core").Page} page
 * @param {string} selector
 * @param {number} count
 * @returns {Promise<{ deltas: number[], longTasks: number }>}
 */
export function scrollFrames(page, selector, count) {
  return page.evaluate(
    ({ selector, step, count }) =>
      new Promise((resolve) => {
        const el = /** @type {HTMLElement} */ (document.querySelector(selector));
        el.scrollTop = 0;
        const deltas = /** @type {number[]} */ ([]);
        let longTasks = 0;
        const watcher = new PerformanceObserver((list) => {
          longTasks += list.getEntries().length;
        });
        watcher.observe({ type: "longtask" });
        let last = performance.now();
        let frame = 0;
        const tick = (/** @type {number} */ now) => {
          deltas.push(now - last);
          last = now;
          el.scrollTop += step;
          if (el.scrollTop + el.clientHeight >= el.scrollHeight) el.scrollTop = 0;
          if (++frame < count) requestAnimationFrame(tick);
          else {
            watcher.disconnect();
            resolve({ deltas: deltas.slice(10), longTasks });
          }
        };
        requestAnimationFrame(tick);
      }),
    { selector, step: Number(process.env.BENCH_STEP ?? 240), count },
  );
}

/** @param {number[]} frames */
export function figures(frames) {
  const sorted = [...frames].sort((a, b) => a - b);
  const at = (/** @type {number} */ q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]?.toFixed(1) ?? "none";
  return `frames ${sorted.length}: median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${at(1)} ms`;
}
