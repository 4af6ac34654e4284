// @ts-check
// Texts longer than any page draws, from the demo server on loopback: the page draws them cut
// and keeps answering, while what leaves the program carries them whole — the places workbook
// (cut only at a cell's own limit) and a copy tile.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, before, describe, it } from "node:test";
import { firstLoad, toolbar, zipEntries } from "./collectPage.mjs";
import { eventually, withPage } from "./harness.mjs";
import { routeToHostile, startHostileServer } from "./hostileServer.mjs";
import { apiQuery, demoGet, routeDemo, startDemoServer } from "./loopbackDemo.mjs";
import { companyCard } from "./registryPage.mjs";

const lengths = [3_999, 4_001, 40_000, 1 << 20];
// The longest text a page draws, with its "…".
const drawnBound = 4_001;
// The longest text a workbook cell holds.
const cellBound = 32_767;
// A hang guard, not a speed test.
const answerWithin = 10_000;
// The processor time of the page's longest task. A page that lays out or measures a megabyte
// spends seconds in one; one that draws it cut, well under this (reading and parsing the
// megabytes of an answer takes the most, a few hundred milliseconds).
const longestTaskBound = 2_000;
// Bodies of tens of megabytes are made, sent and parsed on a machine running other tests.
const slow = 150_000;

/**
 * A text of exactly `length` characters that starts with `tag`.
 * @param {string} tag
 * @param {number} length
 */
const long = (tag, length) => `${tag}${"ю".repeat(length)}`.slice(0, length);

/**
 * The page answers a script within `answerWithin`, and lays out no text longer than the bound.
 * @param {import("playwright-core").Page} page
 */
async function drawsCutAndAnswers(page) {
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  /** @type {Promise<number>} */
  const hung = new Promise((resolve) => {
    timer = setTimeout(() => resolve(-1), answerWithin);
  });
  const longest = await Promise.race([
    page.evaluate(() => {
      let most = 0;
      const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) most = Math.max(most, node.textContent?.length ?? 0);
      return most;
    }),
    hung,
  ]);
  clearTimeout(timer);
  assert.notEqual(longest, -1, `the page did not answer a script within ${answerWithin} ms`);
  assert.ok(longest <= drawnBound, `a text of ${longest} characters was laid out`);
}

/**
 * Every attribute on the page longer than the bound, as `element[name]: length`.
 * @param {import("playwright-core").Page} page
 */
const longAttributes = (page) =>
  page.evaluate(
    (bound) =>
      [...document.querySelectorAll("*")].flatMap((element) =>
        [...element.attributes]
          .filter((attribute) => attribute.value.length > bound)
          .map((attribute) => `${element.tagName.toLowerCase()}[${attribute.name}]: ${attribute.value.length}`),
      ),
    drawnBound,
  );

/**
 * Records the tasks the page's main thread runs from now on. `longest` stops recording and gives the
 * longest one's processor time, with its time on the clock: a task's own processor time does not
 * grow when other work on the machine keeps the thread waiting, where its clock time does.
 * @param {import("playwright-core").Page} page
 */
async function mainThreadTasks(page) {
  const session = await page.context().newCDPSession(page);
  /** @type {{ name: string, ph: string, pid: number, tid: number, dur?: number, tdur?: number, args?: { name?: string } }[]} */
  const events = [];
  session.on("Tracing.dataCollected", ({ value }) => {
    for (const event of /** @type {typeof events} */ (/** @type {unknown} */ (value))) {
      if (event.name === "RunTask" || event.name === "thread_name") events.push(event);
    }
  });
  await session.send("Tracing.start", { categories: "disabled-by-default-devtools.timeline", transferMode: "ReportEvents" });
  return {
    longest: async () => {
      const complete = new Promise((resolve) => session.once("Tracing.tracingComplete", resolve));
      await session.send("Tracing.end");
      await complete;
      await session.detach();
      const main = new Set(
        events.filter((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`),
      );
      let longest = { cpu: 0, wall: 0 };
      for (const event of events) {
        if (event.name !== "RunTask" || event.ph !== "X" || !main.has(`${event.pid}:${event.tid}`)) continue;
        const cpu = Math.round((event.tdur ?? 0) / 1000);
        if (cpu > longest.cpu) longest = { cpu, wall: Math.round((event.dur ?? 0) / 1000) };
      }
      assert.ok(main.size > 0, "no main thread was traced");
      return longest;
    },
  };
}

/** @type {[string, string[]][]} */
const hostilePages = [
  ["/", ["/overview", "/datasets"]],
  ["/bases", ["/overview", "/datasets"]],
  ["/dyxless", ["/overview", "/pipeline", "/campaigns"]],
];

export function longTextTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  let target = 0;

  before(async () => {
    demo = await startDemoServer();
    const targets = /** @type {{ items: { id: number }[] }} */ (await demoGet(demo.origin, "/places/targets"));
    target = Number(targets.items[0]?.id);
  });
  after(() => demo?.stop());

  // One at a time: the browser records one trace at once.
  describe("pages fed megabyte texts", { concurrency: 1 }, () => {
    for (const [route, sources] of hostilePages) {
      it(
        `${route} with a dozen texts of 1 MiB in each answer puts none on the page whole and never blocks for long`,
        { timeout: 2 * slow },
        async () => {
          const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
          const hostile = await startHostileServer(upstream, "texts");
          try {
            await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
              const origin = new URL(url("/")).origin;
              await routeToHostile(context, origin, hostile.origin);
              const tasks = await mainThreadTasks(page);
              await page.goto(url(`${route}?${apiQuery(origin)}`));
              // Settled: the answers this page draws came long, and the frame's launch strip and the page show them cut.
              await page.locator("[data-slot=launch-pill]").first().waitFor({ timeout: slow });
              await eventually(
                () => sources.every((source) => hostile.changed.includes(`/v1${source}`)),
                true,
                "the long answers served",
                slow,
              );
              await page.locator("main", { hasText: "…" }).waitFor({ timeout: slow });
              await drawsCutAndAnswers(page);
              assert.deepEqual(await longAttributes(page), [], "attributes put on the page whole");
              const longest = await tasks.longest();
              assert.ok(
                longest.cpu < longestTaskBound,
                `one task held the page for ${longest.cpu} ms of processor time (${longest.wall} ms)`,
              );
            });
          } finally {
            await hostile.stop();
          }
        },
      );
    }
  });

  it("long place texts are drawn cut and written whole into the workbook, up to a cell's limit", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    const titles = lengths.map((length, i) => long(`Место ${i + 1} `, length));
    const reasons = lengths.map((length, i) => long(`Повод${i + 1}`, length));
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, (path) =>
        path === "/places"
          ? (answer) => {
              const { items } = /** @type {{ items: Record<string, unknown>[] }} */ (answer);
              items.slice(0, lengths.length).forEach((place, i) => {
                place.title = titles[i];
                place.call_reason = reasons[i];
              });
              return answer;
            }
          : null,
      );
      try {
        await page.goto(url(`/collect/detail?id=${target}&${apiQuery(origin)}`));
        const rows = page.locator("[data-slot=place-row]");
        await rows.first().waitFor(firstLoad);
        await rows.filter({ hasText: "Место 4 " }).waitFor();
        await drawsCutAndAnswers(page);

        for (let i = 0; i < lengths.length; i++) await rows.nth(i).locator("button[role=checkbox]").click();
        await eventually(
          async () => /^Выбрано 4(\D|$)/.test(await toolbar(page).locator("[data-slot=selection-count]").innerText()),
          true,
          "four chosen",
        );
        const download = page.waitForEvent("download");
        await toolbar(page).getByRole("button", { name: "Выгрузить" }).click();
        const file = await download;
        const sheet = zipEntries(await readFile(await file.path()))[5]?.text ?? "";
        /** @param {string} column */
        const cells = (column) =>
          [...sheet.matchAll(new RegExp(`<c r="${column}(\\d+)" t="inlineStr"[^>]*><is><t xml:space="preserve">([^<]*)</t>`, "g"))]
            .filter((m) => m[1] !== "1")
            .map((m) => m[2]);
        assert.deepEqual(
          cells("A").map((text) => text?.length),
          titles.map((text) => Math.min(text.length, cellBound)),
        );
        assert.deepEqual(
          cells("A"),
          titles.map((text) => text.slice(0, cellBound)),
        );
        assert.deepEqual(
          cells("G"),
          reasons.map((text) => text.slice(0, cellBound)),
        );
        await drawsCutAndAnswers(page);
      } finally {
        await route.stop();
      }
    });
  });

  it("an export of a dataset named with a mebibyte lands a file whose name fits, and says ready only then", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    const name = long("База ", 1 << 20);
    const content = "inn,phone\n7700000000,+74950000000\n";
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, (path) =>
        path === "/datasets/301" ? (answer) => ({ .../** @type {object} */ (answer), name }) : null,
      );
      // The demo server builds export tasks but keeps no files: the file is answered here.
      await context.route(`${origin}/v1/exports/*/files/*`, (file) =>
        file.fulfill({ status: 200, contentType: "text/csv", body: content }),
      );
      try {
        await page.goto(url(`/bases/detail?id=301&${apiQuery(origin)}`));
        await page.getByRole("button", { name: "Выгрузить" }).click(firstLoad);
        const download = page.waitForEvent("download");
        await page.getByRole("menuitem", { name: "CSV — только контакты" }).click();
        const file = await download;
        const saved = file.suggestedFilename();
        assert.ok(Buffer.byteLength(saved) <= 255, `a name of ${Buffer.byteLength(saved)} bytes`);
        assert.ok(saved.startsWith("База юююю") && saved.endsWith(".csv"), saved);
        assert.equal(await readFile(await file.path(), "utf8"), content);
        const notice = page.locator("[data-slot=inline-notice]").filter({ hasText: "Файл готов" });
        await notice.waitFor();
        assert.equal((await notice.innerText()).replace(/\u00a0/g, " ").split(" · ")[0], `Файл готов: ${saved}`);
        await drawsCutAndAnswers(page);
      } finally {
        await route.stop();
      }
    });
  });

  it("a copy tile copies its whole text while the card draws it cut", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    // Each company card asked for gets the next length, in the order the cards are opened.
    /** @type {string[]} */
    const opened = [];
    /** @type {(id: string) => string} */
    const innOf = (id) => "7".repeat(lengths[opened.indexOf(id)] ?? 10);
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, (path) => {
        const card = /^\/organizations\/(\d+)$/.exec(path);
        if (!card?.[1]) return null;
        const id = card[1];
        if (!opened.includes(id)) opened.push(id);
        return (answer) => ({ .../** @type {object} */ (answer), inn: innOf(id) });
      });
      try {
        await page.goto(url(`/registry?${apiQuery(origin)}`));
        await page.locator("[data-slot=registry-row]").first().waitFor(firstLoad);
        await page.evaluate(() => {
          window.__copied = [];
          Object.defineProperty(navigator.clipboard, "writeText", {
            value: (/** @type {string} */ text) => {
              window.__copied?.push(text);
              return Promise.resolve();
            },
          });
        });
        for (const length of lengths) {
          await page.keyboard.press("ArrowDown");
          await page.keyboard.press("Enter");
          const tile = companyCard(page).locator("[data-slot=copy-tile]", { hasText: "ИНН" });
          await tile.filter({ hasText: "7777" }).waitFor();
          await drawsCutAndAnswers(page);
          await tile.focus();
          await page.keyboard.press("Enter");
          await eventually(
            () => page.evaluate(() => window.__copied?.at(-1)?.length ?? 0),
            length,
            `the tile of ${length} characters copied whole`,
          );
          await page.keyboard.press("Escape");
          await companyCard(page).waitFor({ state: "detached" });
        }
      } finally {
        await route.stop();
      }
    });
  });
}
