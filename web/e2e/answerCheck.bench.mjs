// @ts-check
// The cost of refusing an answer too large to read, in Chromium:
// `node e2e/answerCheck.bench.mjs`. Two parts, each the median of seven runs.
//
// The check alone: the records' schemas bundled on their own run in a blank page on lists of
// 100,000 place rows (refused by the list bound, before a row is read), and on the same rows
// in lists the bound admits (every row read).
//
// The whole way: the API client and the query layer bundled as the page has them, against a
// loopback server that answers the review queue with 100,000 items (about 18 MB, sent in
// chunks with no length up front, as the hostile page tests send it). The refusal through the
// API client and through the query layer (its retry rule and back-off included) is set against
// reading the body and against JSON.parse of the same text: a refusal should cost about one
// read and one parse, and the main thread should stay free between them.
import { createServer } from "node:http";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "rolldown";

const web = fileURLToPath(new URL("..", import.meta.url));
const rows = 100_000;
const runs = 7;

/**
 * One bundle of the given exports, as a script that sets `window[name]`.
 * @param {string} work
 * @param {string} name
 * @param {string[]} lines
 */
async function bundle(work, name, lines) {
  const entry = join(work, `${name}.ts`);
  await writeFile(entry, lines.join("\n"));
  const file = join(work, `${name}.js`);
  await build({
    input: entry,
    output: { file, format: "iife", name, codeSplitting: false },
    transform: { define: { "import.meta.env.VITE_ARKVEL_API_BASE": '""', "process.env.NODE_ENV": '"production"' } },
    logLevel: "silent",
  });
  return readFile(file, "utf8");
}

/** @param {string} path */
const from = (path) => JSON.stringify(join(web, path));

/** The review queue's answer with `count` items, as JSON text. @param {number} count */
function reviewsBody(count) {
  const item = JSON.stringify({
    id: 1,
    reason_code: "delivery_unknown",
    organization_name: "ООО «Стоматологическая клиника доктора Петрова»",
    organization_inn: "7701234567",
    method_code: "telegram",
    created_at: "2026-03-01T10:00:00Z",
  });
  return `{"items":[${new Array(count).fill(item).join(",")}],"next_cursor":null,"total":${count}}`;
}

const work = await mkdtemp(join(tmpdir(), "arkvel-bench-"));
const body = Buffer.from(reviewsBody(rows));
/** @type {Record<string, string>} */
const scripts = {};
// The page, its scripts, and the review queue in chunks of 64 KiB with no length up front.
const server = createServer((request, response) => {
  const path = new URL(request.url ?? "/", "http://bench").pathname;
  if (path === "/v1/reviews") {
    response.writeHead(200, { "Content-Type": "application/json", "Cache-Control": "no-store" });
    for (let at = 0; at < body.length; at += 65536) response.write(body.subarray(at, at + 65536));
    response.end();
    return;
  }
  const script = scripts[path.slice(1)];
  response.writeHead(200, { "Content-Type": script === undefined ? "text/html" : "text/javascript" });
  response.end(script ?? "<!doctype html><title>bench</title>");
});

try {
  scripts.checks = await bundle(work, "checks", [
    `export { answerOf, placesPage } from ${from("lib/schemas/index.ts")};`,
    `export { listBound } from ${from("lib/schemas/base.ts")};`,
    `export { samplePlaceRow } from ${from("lib/__tests__/recordSamples.ts")};`,
  ]);
  scripts.client = await bundle(work, "client", [
    `export { listReviews } from ${from("lib/apiEndpoints.ts")};`,
    `export { createQueryClient } from ${from("lib/queries/client.ts")};`,
    `export { reviewsQuery } from ${from("lib/queries/reviews.ts")};`,
    `export { InfiniteQueryObserver } from ${from("node_modules/@tanstack/query-core/build/modern/index.js")};`,
  ]);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(null)));
  const address = /** @type {import("node:net").AddressInfo} */ (server.address());
  const origin = `http://127.0.0.1:${address.port}`;

  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    // The page's own origin is the loopback server, named as the API's address.
    await page.goto(`${origin}/?api=${encodeURIComponent(origin)}`);
    await page.addScriptTag({ url: "/checks" });
    await page.addScriptTag({ url: "/client" });

    const check = await page.evaluate(
      ({ count, times }) => {
        /**
         * @typedef {{ answerOf: (schema: unknown, answer: unknown, call: string) => unknown, placesPage: unknown, listBound: number, samplePlaceRow: () => Record<string, unknown> }} Checks
         */
        /** @type {unknown} */
        const exported = Reflect.get(window, "checks");
        const checks = /** @type {Checks} */ (exported);
        const row = checks.samplePlaceRow();
        const all = Array.from({ length: count }, (_, i) => ({ ...row, id: i + 1 }));
        /** @param {() => unknown} run */
        const median = (run) => {
          const spent = [];
          for (let k = 0; k < times; k++) {
            const start = performance.now();
            run();
            spent.push(performance.now() - start);
          }
          return spent.sort((a, b) => a - b)[Math.floor(times / 2)] ?? NaN;
        };
        const bound = checks.listBound;
        const pages = Array.from({ length: Math.ceil(count / bound) }, (_, k) => ({
          items: all.slice(k * bound, (k + 1) * bound),
          next_cursor: null,
        }));
        return {
          refused: median(() => {
            try {
              checks.answerOf(checks.placesPage, { items: all, next_cursor: null }, "GET /places");
            } catch {
              return;
            }
            throw new Error("the answer was not refused");
          }),
          read: median(() => {
            for (const one of pages) checks.answerOf(checks.placesPage, one, "GET /places");
          }),
        };
      },
      { count: rows, times: runs },
    );

    const whole = await page.evaluate(
      async ({ times }) => {
        /**
         * @typedef {{ isError: boolean, status: string }} Result
         * @typedef {{ subscribe: (listener: (result: Result) => void) => () => void }} Observer
         * @typedef {{
         *   listReviews: (code: string | null) => Promise<unknown>,
         *   createQueryClient: () => unknown,
         *   reviewsQuery: () => unknown,
         *   InfiniteQueryObserver: new (client: unknown, options: unknown) => Observer,
         * }} Client
         */
        /** @type {unknown} */
        const exported = Reflect.get(window, "client");
        const client = /** @type {Client} */ (exported);
        const url = `${location.origin}/v1/reviews`;
        /** @type {[number, number][]} */
        const tasks = [];
        new PerformanceObserver((list) => {
          for (const task of list.getEntries()) tasks.push([task.startTime, task.duration]);
        }).observe({ type: "longtask" });
        // The median time of `run`, and the median time the main thread spent in tasks over 50 ms meanwhile.
        /** @param {() => Promise<unknown>} run */
        const median = async (run) => {
          const spent = [];
          const busy = [];
          for (let k = 0; k < times; k++) {
            await new Promise((resolve) => setTimeout(resolve, 200));
            const start = performance.now();
            await run();
            const end = performance.now();
            // Long tasks are reported a little after they end.
            await new Promise((resolve) => setTimeout(resolve, 100));
            spent.push(end - start);
            busy.push(tasks.filter(([at]) => at >= start && at <= end).reduce((sum, [, duration]) => sum + duration, 0));
          }
          const mid = (/** @type {number[]} */ list) => list.sort((a, b) => a - b)[Math.floor(times / 2)] ?? NaN;
          return { time: mid(spent), busy: mid(busy) };
        };
        const text = await (await fetch(url)).text();
        const refused = async (/** @type {Promise<unknown>} */ call) => {
          const failed = await call.then(
            () => false,
            () => true,
          );
          if (!failed) throw new Error("the answer was not refused");
        };
        return {
          bytes: new TextEncoder().encode(text).byteLength,
          read: await median(() => fetch(url).then((response) => response.arrayBuffer())),
          parse: await median(() => Promise.resolve(JSON.parse(text))),
          apiClient: await median(() => refused(client.listReviews(null))),
          queryLayer: await median(
            () =>
              new Promise((resolve) => {
                const observer = new client.InfiniteQueryObserver(client.createQueryClient(), client.reviewsQuery());
                const stop = observer.subscribe((result) => {
                  if (!result.isError) return;
                  stop();
                  resolve(null);
                });
              }),
          ),
        };
      },
      { times: runs },
    );

    const ms = (/** @type {number} */ value) => `${value.toFixed(0)} ms`;
    console.log(`The check alone, ${rows} place rows:`);
    console.log(`  past the list bound: refused in ${check.refused.toFixed(2)} ms`);
    console.log(`  in lists the bound admits: every row read in ${ms(check.read)}`);
    console.log(`The whole way, a review queue of ${rows} items (${(whole.bytes / 1e6).toFixed(1)} MB):`);
    console.log(`  reading the body: ${ms(whole.read.time)}`);
    console.log(`  JSON.parse of it: ${ms(whole.parse.time)}`);
    for (const [what, figure] of /** @type {const} */ ([
      ["refused by the API client", whole.apiClient],
      ["refused by the query layer", whole.queryLayer],
    ])) {
      console.log(`  ${what}: ${ms(figure.time)}, the main thread busy ${ms(figure.busy)} in tasks over 50 ms`);
    }
  } finally {
    await browser.close();
  }
} finally {
  server.close();
  await rm(work, { recursive: true, force: true });
}
