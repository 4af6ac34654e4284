// @ts-check
// A server that sends some rows of a list twice, from the demo server on loopback: every list
// draws each row once, with what its later copy says, and every count shown counts rows once.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, demoGet, routeDemo, startDemoServer } from "./loopbackDemo.mjs";

// Pages built and polled on a busy machine.
const slow = 60_000;

/** @typedef {Record<string, unknown>} Row */

/**
 * The rows of a list answer.
 * @param {unknown} answer
 * @returns {Row[]}
 */
const itemsOf = (answer) => /** @type {{ items: Row[] }} */ (answer).items;

/**
 * Every row, then again the rows whose ids are in `repeated`, each later copy changed by `later`.
 * @param {Row[]} rows
 * @param {string} id
 * @param {unknown[]} repeated
 * @param {(row: Row) => Row} later
 */
const withRepeats = (rows, id, repeated, later = (row) => row) => [
  ...rows,
  ...rows.filter((row) => repeated.includes(row[id])).map((row) => later({ ...row })),
];

export function repeatedRowsTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  before(async () => {
    demo = await startDemoServer();
  });
  after(() => demo?.stop());

  it("/dyxless: launches sent twice are drawn once, the finished ones counted once", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    const [template] = itemsOf(await demoGet(upstream, "/campaigns"));
    assert.ok(template, "the demo has a launch");
    const old = "2025-01-10T10:00:00Z";
    /** @type {[number, string][]} */
    const launches = [
      [5101, "running"],
      [7105, "paused"],
      [7106, "queued"],
      [7100, "complete"],
      [7101, "complete"],
      [7102, "cancelled"],
      [7103, "failed"],
      [7104, "complete"],
    ];
    /** @type {Row[]} */
    const rows = launches.map(([id, state]) => ({
      ...template,
      id,
      state,
      name: `Запуск ${id}`,
      method_code: "telegram",
      created_at: old,
      completed_at: state === "complete" || state === "cancelled" || state === "failed" ? old : null,
    }));
    const sent = withRepeats(rows, "id", [5101, 7100, 7101, 7102, 7103, 7104], (row) =>
      row.id === 7100 ? { ...row, name: "Запуск 7100 обновлён" } : row,
    );
    assert.equal(sent.length, 14);
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, (path, method) =>
        method === "GET" && path === "/campaigns" ? (answer) => ({ .../** @type {object} */ (answer), items: sent }) : null,
      );
      try {
        await page.goto(url(`/dyxless?${apiQuery(origin)}`));
        const card = page.locator("[data-slot=launches-card]");
        const finished = card.getByRole("button", { name: /^Завершённые · / });
        await finished.waitFor({ timeout: slow });
        assert.equal(await finished.innerText(), "Завершённые · 5");
        await finished.click();
        const rowsShown = card.locator("[data-slot=launch-row]");
        await card.locator("[data-slot=finished-launches] [data-slot=launch-row]").first().waitFor();
        const ids = await rowsShown.evaluateAll((all) => all.map((row) => row.getAttribute("data-launch-id")));
        assert.deepEqual([...ids].sort(), launches.map(([id]) => String(id)).sort());
        assert.match(await card.locator('[data-slot=launch-row][data-launch-id="7100"]').innerText(), /Запуск 7100 обновлён/);
      } finally {
        await route.stop();
      }
    });
  });

  it("/: jobs sent twice are drawn as one card each, and the bases counted once", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    const pipeline = /** @type {Record<"queued" | "working" | "done", { items: Row[] }>} */ (await demoGet(upstream, "/pipeline"));
    const template = pipeline.done.items[0] ?? pipeline.working.items[0] ?? pipeline.queued.items[0];
    assert.ok(template, "the demo has a job");
    /** @param {number[]} ids @param {string} state */
    const jobs = (ids, state) =>
      ids.map((id) => ({ ...template, job_id: id, state, company_name: `ООО «Работа ${id}»`, organization_id: 1000 }));
    // 8 jobs, 3 of them sent twice.
    const columns = {
      queued: withRepeats(jobs([1, 2, 3], "queued"), "job_id", [1]),
      working: withRepeats(jobs([4, 5], "running"), "job_id", [4]),
      done: withRepeats(jobs([6, 7, 8], "found"), "job_id", [6]),
    };
    const datasets = itemsOf(await demoGet(upstream, "/datasets"));
    const overview = /** @type {{ datasets: Row[] }} */ (await demoGet(upstream, "/overview"));
    const bases = new Set([...datasets, ...overview.datasets].map((row) => row.id)).size;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, (path, method) => {
        if (method !== "GET") return null;
        if (path === "/pipeline") {
          return () => ({
            queued: { total: 3, items: columns.queued },
            working: { total: 2, items: columns.working },
            done: { total: 3, items: columns.done },
          });
        }
        if (path === "/datasets")
          return (answer) => ({
            .../** @type {object} */ (answer),
            items: withRepeats(
              itemsOf(answer),
              "id",
              datasets.map((row) => row.id),
            ),
          });
        if (path === "/overview") {
          return (answer) => {
            const given = /** @type {{ datasets: Row[] }} */ (answer);
            return {
              ...given,
              datasets: withRepeats(
                given.datasets,
                "id",
                given.datasets.map((row) => row.id),
              ),
            };
          };
        }
        return null;
      });
      try {
        await page.goto(url(`/?${apiQuery(origin)}`));
        const cards = page.locator("[data-slot=pipeline-job]");
        await cards.first().waitFor({ timeout: slow });
        await eventually(() => cards.count(), 8, "one card per job", slow);
        assert.equal(await page.getByText(/^ещё \d/).count(), 0, "no column claims more jobs than it draws");
        const count = page.locator("[data-slot=bases-count]");
        await eventually(async () => (await count.innerText()).replace(/\D/g, ""), String(bases), "the bases counted once", slow);
      } finally {
        await route.stop();
      }
    });
  });
}
