// @ts-check
// The cost of checking an answer against its record, in Chromium:
// `node e2e/answerCheck.bench.mjs`. The records' schemas are bundled on their own and run
// in a blank page on lists of 100,000 place rows: a page of 50 asked for (refused by its
// length), an unpaged list (refused by the list bound), and the same rows in lists the bound
// admits (every row read), each the median of five runs.
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "rolldown";

const web = fileURLToPath(new URL("..", import.meta.url));
const rows = 100_000;

const work = await mkdtemp(join(tmpdir(), "arkvel-bench-"));
try {
  const entry = join(work, "entry.ts");
  await writeFile(
    entry,
    [
      `export { answerOf, placesPage } from ${JSON.stringify(join(web, "lib/schemas/index.ts"))};`,
      `export { listBound } from ${JSON.stringify(join(web, "lib/schemas/base.ts"))};`,
      `export { samplePlaceRow } from ${JSON.stringify(join(web, "lib/__tests__/recordSamples.ts"))};`,
    ].join("\n"),
  );
  const bundle = join(work, "checks.js");
  await build({ input: entry, output: { file: bundle, format: "iife", name: "checks" }, logLevel: "silent" });
  const script = await readFile(bundle, "utf8");

  const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox"] });
  try {
    const page = await browser.newPage();
    await page.addScriptTag({ content: script });
    const figures = await page.evaluate((count) => {
      /**
       * The bundle's exports, as the page holds them.
       * @typedef {{ answerOf: (schema: unknown, answer: unknown, call: string, rowLimit?: number) => unknown, placesPage: unknown, listBound: number, samplePlaceRow: () => Record<string, unknown> }} Checks
       */
      /** @type {unknown} */
      const exported = Reflect.get(window, "checks");
      const checks = /** @type {Checks} */ (exported);
      const row = checks.samplePlaceRow();
      const all = Array.from({ length: count }, (_, i) => ({ ...row, id: i + 1 }));
      /** @param {() => unknown} run */
      const median = (run) => {
        const times = [];
        for (let k = 0; k < 5; k++) {
          const start = performance.now();
          run();
          times.push(performance.now() - start);
        }
        return times.sort((a, b) => a - b)[2];
      };
      const refused = (/** @type {() => unknown} */ run) => () => {
        try {
          run();
        } catch {
          return;
        }
        throw new Error("the answer was not refused");
      };
      const bound = checks.listBound;
      const pages = Array.from({ length: Math.ceil(count / bound) }, (_, k) => ({
        items: all.slice(k * bound, (k + 1) * bound),
        next_cursor: null,
      }));
      return {
        paged: median(refused(() => checks.answerOf(checks.placesPage, { items: all, next_cursor: null }, "GET /places", 50))),
        unpaged: median(refused(() => checks.answerOf(checks.placesPage, { items: all, next_cursor: null }, "GET /places"))),
        read: median(() => {
          for (const one of pages) checks.answerOf(checks.placesPage, one, "GET /places", bound);
        }),
      };
    }, rows);
    console.log(`${rows} place rows, a page of 50 asked for: refused in ${figures.paged.toFixed(2)} ms`);
    console.log(`${rows} place rows, unpaged: refused in ${figures.unpaged.toFixed(2)} ms`);
    console.log(`${rows} place rows in lists the bound admits: every row read in ${figures.read.toFixed(0)} ms`);
  } finally {
    await browser.close();
  }
} finally {
  await rm(work, { recursive: true, force: true });
}
