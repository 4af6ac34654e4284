// @ts-check
// What an idle start page keeps in its JavaScript heap, in Chromium at 1440×900 against the demo
// server on loopback: `node e2e/idleHeap.bench.mjs [minutes]` (10 unless given). Every 30 s,
// after a forced collection, the heap's used size and the document's nodes and listeners;
// heap snapshots at 0, 5 and 10 minutes, compared by constructor: what grows between the later
// two is held on to, what grows only before is the page warming up (compiled code, lazy parts).
import { setUp, tearDown, withPage } from "./harness.mjs";
import { apiQuery, routeDemo, startDemoServer } from "./loopbackDemo.mjs";

const minutes = Number(process.argv[2] ?? 10);
const everySeconds = 30;
const snapshotMinutes = [0, 5, 10].filter((m) => m <= minutes);

/**
 * Count and self size of the snapshot's nodes by type and constructor.
 * @param {import("playwright-core").CDPSession} cdp
 * @returns {Promise<Map<string, { count: number, size: number }>>}
 */
async function heapByConstructor(cdp) {
  /** @type {string[]} */
  const chunks = [];
  /** @param {{ chunk: string }} event */
  const onChunk = (event) => chunks.push(event.chunk);
  cdp.on("HeapProfiler.addHeapSnapshotChunk", onChunk);
  await cdp.send("HeapProfiler.takeHeapSnapshot", { reportProgress: false });
  cdp.off("HeapProfiler.addHeapSnapshotChunk", onChunk);
  /** @type {unknown} */
  const parsed = JSON.parse(chunks.join(""));
  const snapshot =
    /** @type {{ snapshot: { meta: { node_fields: string[], node_types: [string[]] } }, nodes: number[], strings: string[] }} */ (parsed);
  const fields = snapshot.snapshot.meta.node_fields;
  const types = snapshot.snapshot.meta.node_types[0];
  const [typeAt, nameAt, sizeAt] = ["type", "name", "self_size"].map((field) => fields.indexOf(field));
  /** @type {Map<string, { count: number, size: number }>} */
  const found = new Map();
  for (let at = 0; at < snapshot.nodes.length; at += fields.length) {
    const type = types[snapshot.nodes[at + (typeAt ?? 0)] ?? 0] ?? "?";
    // Strings and compiled code by their kind alone: their texts say nothing of who holds them.
    const name = type.includes("string") || type === "code" ? "" : (snapshot.strings[snapshot.nodes[at + (nameAt ?? 0)] ?? 0] ?? "");
    const key = `${type} ${name.slice(0, 60)}`;
    const entry = found.get(key) ?? { count: 0, size: 0 };
    entry.count += 1;
    entry.size += snapshot.nodes[at + (sizeAt ?? 0)] ?? 0;
    found.set(key, entry);
  }
  return found;
}

/**
 * The constructors that grew most in size from `from` to `to`.
 * @param {Map<string, { count: number, size: number }>} from
 * @param {Map<string, { count: number, size: number }>} to
 */
function growth(from, to) {
  return [...to]
    .map(([key, now]) => {
      const before = from.get(key) ?? { count: 0, size: 0 };
      return { key, count: now.count - before.count, size: now.size - before.size };
    })
    .sort((a, b) => b.size - a.size)
    .slice(0, 12);
}

await setUp();
const demo = await startDemoServer();
try {
  await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
    const origin = new URL(url("/")).origin;
    await routeDemo(context, origin, demo.origin, () => null);
    await page.emulateMedia({ reducedMotion: "no-preference" });
    await page.goto(url(`/?${apiQuery(origin)}`));
    await page.locator("[data-slot=bothub-flask]").first().waitFor({ timeout: 60_000 });
    await page.mouse.move(0, 0);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable");
    await cdp.send("HeapProfiler.enable");
    /** @type {Map<number, Map<string, { count: number, size: number }>>} */
    const snapshots = new Map();
    const start = Date.now();
    console.log("idle on / in Chromium, after a forced collection:");
    for (let second = 0; second <= minutes * 60; second += everySeconds) {
      await new Promise((resolve) => setTimeout(resolve, Math.max(0, start + second * 1000 - Date.now())));
      await cdp.send("HeapProfiler.collectGarbage");
      const { metrics } = await cdp.send("Performance.getMetrics");
      const metric = Object.fromEntries(metrics.map((m) => [m.name, m.value]));
      console.log(
        `  ${(second / 60).toFixed(1).padStart(5)} min: heap ${((metric.JSHeapUsedSize ?? 0) / 1e6).toFixed(1)} MB, ` +
          `${metric.Nodes ?? 0} nodes, ${metric.JSEventListeners ?? 0} listeners`,
      );
      if (snapshotMinutes.includes(second / 60)) snapshots.set(second / 60, await heapByConstructor(cdp));
    }
    const taken = [...snapshots.keys()];
    for (let i = 1; i < taken.length; i += 1) {
      const [from, to] = [taken[i - 1] ?? 0, taken[i] ?? 0];
      console.log(`grown from ${from} to ${to} min, by self size:`);
      /** @type {Map<string, { count: number, size: number }>} */
      const none = new Map();
      for (const row of growth(snapshots.get(from) ?? none, snapshots.get(to) ?? none)) {
        console.log(`  ${row.key.padEnd(64)} ${String(row.count).padStart(7)} objects ${(row.size / 1024).toFixed(1).padStart(9)} KB`);
      }
    }
  });
} finally {
  await demo.stop();
  await tearDown();
}
