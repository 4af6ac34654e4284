// @ts-check
// The staff pages at the longest lists the program accepts, in Chromium at 1440×900:
// `node e2e/staff.bench.mjs`. A stand-in server on the page's own origin answers 5000 callers,
// pool packs, open alerts and archive rows (each list alone, then all at once), and changes one
// row of each list at every answer, as a working server does. Reports, on the page's own clock:
// how long the rows take to appear after their answers ended and the longest task meanwhile;
// the main thread's time for each background refresh (CDP task time from the first request of
// a refresh until the page has been quiet a while); leaving the console for another section;
// and the archive's "Выбрать все показанные".
import { owner, withStandIn } from "./bench.mjs";

const many = 5000;
const few = 3;
// A refresh is over once no answer has come for this long.
const quietMs = 1500;
const refreshes = 4;

const now = new Date().toISOString();
const callerStates = ["active", "paused", "invited", "blocked"];
const reasons = ["no_answer", "not_target", "not_exists", "closed"];

/** Answers made so far for each list; one row of each list changes with every answer. */
const served = { callers: 0, alerts: 0, packs: 0 };

/** @param {number} i */
const caller = (i) => ({
  id: 1000 + i,
  name: `Сотрудник номер ${i}`,
  username: `caller_${i}`,
  tg_name: null,
  state: callerStates[i % callerStates.length],
  bound: i % 4 !== 2,
  online: i % 3 === 0,
  last_seen_at: now,
  paused_by: i % 4 === 1 ? "admin" : null,
  pause_reason: null,
  max_touches: 20,
  open_alerts: i % 7 === 0 ? 2 : 0,
  today: { calls: 10 + (i === served.callers % many ? served.callers : 0), touches: 8, talks: 3 },
  queue: { total: 40, due_now: 5 },
});

/** @param {number} i */
const alert = (i) => ({
  id: 5000 + i,
  caller_id: 1000 + (i % many),
  caller_name: `Сотрудник номер ${i % many}`,
  caller_username: `caller_${i % many}`,
  rule: "fast_statuses",
  title: "fast_statuses",
  details: { statuses: 9 + (i === served.alerts % many ? served.alerts : 0) },
  severity: i % 5 === 0 ? "critical" : "warning",
  auto_paused: i % 2 === 0,
  created_at: now,
  resolution: null,
  resolved_by: null,
  resolved_at: null,
});

/** @param {number} i */
const pack = (i) => ({
  id: 20000 + i,
  name: `Стоматологии · Москва · ${i}`,
  caller_id: null,
  caller_name: null,
  lead_count: 120,
  fresh: 60 - (i === served.packs % many ? 1 : 0),
  retry: 20,
  talked: 10,
  archived: 30,
  due_now: 0,
  reason: i % 3 === 0 ? "Вернули после блокировки" : null,
  created_at: now,
  assigned_at: null,
});

/** @param {number} i */
const lead = (i) => ({
  lead_id: 100000 + i,
  person_name: `Клиент ${i}`,
  company: `ООО «Компания ${i}»`,
  phone: `+7999${String(1000000 + i).slice(-7)}`,
  phone_kind: i % 2 === 0 ? "director_mobile" : "office",
  reason: reasons[i % reasons.length],
  marks: "xxo",
  note: i % 3 === 0 ? "Сказали перезвонить после праздников" : null,
  archived_at: now,
  caller_name: `Сотрудник номер ${i % 97}`,
  due: i % 2 === 0,
  revisit_at: now,
});

/**
 * @param {number} length
 * @param {(i: number) => unknown} row
 */
const list = (length, row) => ({ items: Array.from({ length }, (_, i) => row(i)) });

/** @param {{ callers: number, alerts: number, packs: number, archive: number }} sizes */
function answerFor(sizes) {
  const overview = {
    totals: {
      callers_on_line: 1200,
      callers_active: 3000,
      calls_today: 40000,
      talks_today: 9000,
      leads_in_work: 120000,
      leads_in_pool: sizes.packs * 120,
      archive_due: 2500,
    },
    open_alerts: sizes.alerts,
    bot: { state: "online", username: "tes_bot", link: "https://t.me/tes_bot", last_poll_ok_at: now },
    admins: [{ username: "owner_admin", enabled: true, connected: true }],
    unknown_attempts: [],
  };
  /** @param {URL} url */
  return (url) => {
    const path = url.pathname.replace(/^\/v1/, "");
    if (path === "/me") return owner;
    if (path === "/staff/overview") return overview;
    if (path === "/staff/callers") {
      served.callers += 1;
      return list(sizes.callers, caller);
    }
    if (path === "/staff/alerts") {
      served.alerts += 1;
      return list(sizes.alerts, alert);
    }
    if (path === "/staff/packs") {
      served.packs += 1;
      return list(sizes.packs, pack);
    }
    if (path === "/staff/archive") {
      return {
        ...list(sizes.archive, lead),
        next_cursor: null,
        counts: { no_answer: 1250, not_target: 1250, not_exists: 1250, closed: 1250, due: 2500 },
      };
    }
    return null;
  };
}

/**
 * @param {import("playwright-core").CDPSession} cdp
 * @returns {Promise<number>} the renderer's main-thread task time so far, in ms
 */
async function taskMs(cdp) {
  const { metrics } = await cdp.send("Performance.getMetrics");
  return (metrics.find((m) => m.name === "TaskDuration")?.value ?? 0) * 1000;
}

/**
 * Notes on the page's clock when the answers of `paths` ended, when every selector of `ready`
 * first matched, and every long task.
 * @param {import("playwright-core").Page} page
 * @param {string[]} paths
 * @param {string[]} ready
 */
function watchOpening(page, paths, ready) {
  return page.addInitScript(
    ({ paths, ready }) => {
      const marks = { answers: /** @type {number[]} */ ([]), drawn: 0, tasks: /** @type {number[]} */ ([]) };
      Object.assign(window, { benchMarks: marks });
      new PerformanceObserver((entries) => {
        for (const entry of entries.getEntries()) {
          const path = new URL(entry.name).pathname.replace(/^\/v1/, "");
          if (paths.includes(path)) marks.answers.push(/** @type {PerformanceResourceTiming} */ (entry).responseEnd);
        }
      }).observe({ type: "resource", buffered: true });
      new PerformanceObserver((entries) => {
        for (const entry of entries.getEntries()) marks.tasks.push(entry.duration);
      }).observe({ type: "longtask", buffered: true });
      new MutationObserver((_, observer) => {
        if (ready.every((selector) => document.querySelector(selector))) {
          marks.drawn = performance.now();
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true });
    },
    { paths, ready },
  );
}

/** @param {import("playwright-core").Page} page */
async function openingFigures(page) {
  await page.waitForFunction(
    () => /** @type {{ benchMarks: { drawn: number } }} */ (/** @type {unknown} */ (window)).benchMarks.drawn > 0,
    null,
    {
      timeout: 300_000,
    },
  );
  // Let the page finish what the first answers started.
  await page.waitForTimeout(quietMs);
  const marks = await page.evaluate(
    () => /** @type {{ benchMarks: { answers: number[], drawn: number, tasks: number[] } }} */ (/** @type {unknown} */ (window)).benchMarks,
  );
  const answered = Math.max(...marks.answers);
  const longest = Math.max(0, ...marks.tasks);
  const blocked = marks.tasks.reduce((sum, t) => sum + t, 0);
  return `rows drawn ${(marks.drawn - answered).toFixed(0)} ms after the answers ended (${marks.drawn.toFixed(0)} ms after navigation); longest task ${longest.toFixed(0)} ms, long tasks ${blocked.toFixed(0)} ms in all`;
}

/**
 * The refresh watched, once its first request has come.
 * @param {{ tick: { start: number, last: number, paths: Set<string> } | null }} watch
 */
async function nextTick(watch) {
  for (;;) {
    if (watch.tick) return watch.tick;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/**
 * Main-thread time of each of the next `count` background refreshes.
 * @param {import("playwright-core").Page} page
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} origin
 * @param {number} count
 */
async function refreshCosts(page, context, origin, count) {
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
  /** @typedef {{ start: number, last: number, paths: Set<string> }} Tick */
  /** The refresh being watched, once its first request came, and the task time read for it. */
  /** @type {{ tick: Tick | null, starting: Promise<number> | null }} */
  const watch = { tick: null, starting: null };
  // Before any answer of a refresh reaches the page, the task time so far is read.
  await context.route(`${origin}/v1/staff/**`, async (route) => {
    if (!watch.tick) {
      watch.starting ??= taskMs(cdp);
      const start = await watch.starting;
      watch.tick ??= { start, last: Date.now(), paths: new Set() };
    }
    const tick = watch.tick;
    tick.paths.add(new URL(route.request().url()).pathname.replace(/^\/v1\/staff\//, ""));
    await route.fallback();
    tick.last = Date.now();
  });
  const costs = [];
  for (let i = 0; i < count; i++) {
    watch.tick = null;
    watch.starting = null;
    const current = await nextTick(watch);
    while (Date.now() - current.last < quietMs) await new Promise((resolve) => setTimeout(resolve, 50));
    const spent = (await taskMs(cdp)) - current.start;
    costs.push(`${spent.toFixed(0)} ms (${[...current.paths].sort().join(", ")})`);
  }
  await context.unroute(`${origin}/v1/staff/**`);
  await cdp.detach();
  return costs;
}

const consoleCases = [
  // What the page and the answers' transport cost with hardly any rows, to compare with.
  { what: `/staff, ${few} of each (baseline)`, sizes: { callers: few, alerts: few, packs: few, archive: few }, leave: false },
  {
    what: `/staff, ${many} callers, pool packs and alerts`,
    sizes: { callers: many, alerts: many, packs: many, archive: few },
    leave: true,
  },
  { what: `/staff, ${many} callers`, sizes: { callers: many, alerts: few, packs: few, archive: few }, leave: false },
  { what: `/staff, ${many} pool packs`, sizes: { callers: few, alerts: few, packs: many, archive: few }, leave: false },
  { what: `/staff, ${many} alerts`, sizes: { callers: few, alerts: many, packs: few, archive: few }, leave: false },
];

const only = process.argv[2];

for (const sample of consoleCases) {
  if (only && !sample.what.includes(only)) continue;
  await withStandIn(answerFor(sample.sizes), async ({ page, context, url, api }) => {
    await watchOpening(
      page,
      ["/staff/callers", "/staff/alerts", "/staff/packs"],
      ["[data-slot=caller-row]", "[data-slot=alert-row]", "[data-slot=pool-card] [data-slot=pack-row]"],
    );
    // The page's own links keep the stand-in in the address, as the window keeps its server.
    await page.addInitScript((query) => {
      const push = history.pushState.bind(history);
      history.pushState = (state, unused, address) => {
        const next = new URL(String(address), location.href);
        for (const [name, value] of new URLSearchParams(query)) if (!next.searchParams.has(name)) next.searchParams.set(name, value);
        push(state, unused, next.pathname + next.search + next.hash);
      };
    }, `fixture=off&api=${api}`);
    await page.goto(url(`/staff?fixture=off&api=${api}`));
    console.log(`${sample.what}: opening: ${await openingFigures(page)}`);
    const costs = await refreshCosts(page, context, new URL(url("/")).origin, refreshes);
    console.log(`${sample.what}: refreshes: ${costs.join("; ")}`);
    if (sample.leave) {
      const started = Date.now();
      await page.locator("[data-slot=archive-card]").getByRole("link", { name: "Открыть" }).click({ timeout: 300_000 });
      await page.locator("[data-slot=archive-row]").first().waitFor({ timeout: 300_000 });
      console.log(`${sample.what}: leaving for the archive took ${Date.now() - started} ms`);
    }
  });
}

if (!only || "/staff/archive".includes(only)) {
  const sizes = { callers: few, alerts: few, packs: few, archive: many };
  await withStandIn(answerFor(sizes), async ({ page, context, url, api }) => {
    await watchOpening(page, ["/staff/archive"], ["[data-slot=archive-row]"]);
    await page.goto(url(`/staff/archive?fixture=off&api=${api}`));
    console.log(`/staff/archive, ${many} rows: opening: ${await openingFigures(page)}`);
    const cdp = await context.newCDPSession(page);
    await cdp.send("Performance.enable", { timeDomain: "threadTicks" });
    const before = await taskMs(cdp);
    const started = Date.now();
    await page.getByRole("checkbox", { name: "Выбрать все показанные" }).click();
    await page.getByRole("checkbox", { name: "Снять выбор" }).waitFor({ timeout: 300_000 });
    await page.locator("[data-slot=selection-bar]").waitFor({ timeout: 300_000 });
    const clicked = Date.now() - started;
    await page.waitForTimeout(quietMs);
    const spent = (await taskMs(cdp)) - before;
    console.log(`/staff/archive, ${many} rows: «Выбрать все показанные» ${clicked} ms to the bar, main thread ${spent.toFixed(0)} ms`);
  });
}
