// @ts-check
// Long staff lists drawn a window at a time, refreshed in the background while the keyboard is
// deep inside them: rows taken away or added above the focused row leave the focus where it was.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";

const accessKey = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";
const rows = 400;
// The row the keyboard goes to, and how many rows each refresh takes away or adds above it.
const deep = 150;
const moved = 120;

/**
 * The rows a list answers in each phase: whole, then without `moved` rows above the focused one,
 * then with `moved` new rows at its head.
 * @param {(id: number) => unknown} row
 * @returns {Record<string, unknown[]>}
 */
function phases(row) {
  const ids = Array.from({ length: rows }, (_, i) => i);
  const trimmed = ids.filter((i) => i < 10 || i >= 10 + moved);
  const added = [...Array.from({ length: moved }, (_, i) => 10_000 + i), ...trimmed];
  return { whole: ids.map(row), trimmed: trimmed.map(row), added: added.map(row) };
}

const now = new Date().toISOString();

/** @param {number} i */
const caller = (i) => ({
  id: 1000 + i,
  name: `Сотрудник ${i}`,
  username: `caller_${i}`,
  tg_name: null,
  state: "active",
  bound: true,
  online: true,
  last_seen_at: now,
  paused_by: null,
  pause_reason: null,
  max_touches: 20,
  open_alerts: 0,
  today: { calls: 4, touches: 3, talks: 1 },
  queue: { total: 30, due_now: 2 },
});

/** @param {number} i */
const pack = (i) => ({
  id: 3000 + i,
  name: `База ${i}`,
  caller_id: null,
  caller_name: null,
  lead_count: 12,
  fresh: 12,
  retry: 0,
  talked: 0,
  archived: 0,
  due_now: 0,
  reason: null,
  created_at: now,
  assigned_at: null,
});

const lists = [
  {
    name: "callers",
    path: "/staff/callers",
    phases: phases(caller),
    focusable: "[data-slot=caller-row] a",
    box: "[data-slot=caller-row]",
    // Whether a control of the row names the caller `i`.
    names: (/** @type {string} */ label, /** @type {number} */ i) => label === `Сотрудник ${i}`,
  },
  {
    name: "pool packs",
    path: "/staff/packs",
    phases: phases(pack),
    focusable: "[data-slot=pool-card] [data-slot=pack-row] button",
    box: "[data-slot=pool-card] [data-slot=pack-row]",
    names: (/** @type {string} */ label, /** @type {number} */ i) => label.includes(`«База ${i}»`),
  },
];

/**
 * Answers the staff console from `phase`: the list under test as its phase says, the others short.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} origin
 * @param {(typeof lists)[number]} list
 * @param {{ now: string }} phase
 */
async function standIn(context, origin, list, phase) {
  /** @type {Record<string, unknown>} */
  const world = {
    "/me": { name: "Владелец", role: "owner", key_id: 1, legacy: false },
    "/staff/overview": {
      totals: {
        callers_on_line: 1,
        callers_active: rows,
        calls_today: 4,
        talks_today: 1,
        leads_in_work: 30,
        leads_in_pool: 12,
        archive_due: 0,
      },
      open_alerts: 0,
      bot: { state: "online", username: "tes_bot", link: "https://t.me/tes_bot", last_poll_ok_at: now },
      admins: [],
      unknown_attempts: [],
    },
    "/staff/callers": { items: [caller(0)] },
    "/staff/alerts": { items: [] },
    "/staff/packs": { items: [pack(0)] },
  };
  await context.route(`${origin}/v1/**`, (route) => {
    const path = new URL(route.request().url()).pathname.replace(/^\/v1/, "");
    const body = path === list.path ? { items: list.phases[phase.now] } : world[path];
    return route.fulfill({
      status: body === undefined ? 404 : 200,
      contentType: "application/json",
      // Which phase an answer came from, so a test waits for the answer it changed.
      headers: { "x-phase": phase.now },
      body: JSON.stringify(body ?? { detail: "Not Found" }),
    });
  });
}

/**
 * The text of the element holding the focus and the index of its row, and whether that element lies
 * inside its scroll box.
 * @param {import("playwright-core").Page} page
 * @param {string} box
 */
const focusedRow = (page, box) =>
  page.evaluate((box) => {
    const focused = document.activeElement;
    const row = focused?.closest(box);
    if (!focused || !row) return { label: focused?.tagName ?? null, index: null, inView: false };
    let scroller = row.parentElement;
    while (scroller && getComputedStyle(scroller).overflowY !== "auto") scroller = scroller.parentElement;
    const shown = scroller?.getBoundingClientRect();
    const at = focused.getBoundingClientRect();
    return {
      label: focused.getAttribute("aria-label") ?? focused.textContent.trim(),
      index: Number(row.closest("[data-index]")?.getAttribute("data-index")),
      inView: Boolean(shown && at.top >= shown.top - 1 && at.bottom <= shown.bottom + 1),
    };
  }, box);

export function listRefreshTests() {
  for (const list of lists) {
    it(`a long list of ${list.name} keeps the keyboard on its row while a refresh takes away and adds rows above it`, async () => {
      await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": accessKey } }, async ({ page, context, url }) => {
        const origin = new URL(url("/")).origin;
        const phase = { now: "whole" };
        await standIn(context, origin, list, phase);
        await page.goto(url(`/staff?fixture=off&api=${encodeURIComponent(origin)}`));
        await page.locator(list.focusable).first().focus();

        // Down the list by keyboard until a control of the row `deep` holds the focus.
        let at = await focusedRow(page, list.box);
        for (let presses = 0; at.index !== deep; presses++) {
          assert.ok(presses < deep * 6, `Tab never reached row ${deep}`);
          await page.keyboard.press("Tab");
          at = await focusedRow(page, list.box);
        }
        assert.ok(list.names(at.label, deep), `the focus on row ${deep} is on «${at.label}»`);

        let id = deep;
        let index = deep;
        for (const [next, shift] of /** @type {const} */ ([
          ["trimmed", -moved],
          ["added", moved],
        ])) {
          const answered = page.waitForResponse(
            (response) => new URL(response.url()).pathname === `/v1${list.path}` && response.headers()["x-phase"] === next,
            { timeout: 30_000 },
          );
          phase.now = next;
          await answered;
          index += shift;
          await eventually(
            () => focusedRow(page, list.box),
            { label: at.label, index, inView: true },
            `the focus after the rows above it moved (${next})`,
          );
          at = await focusedRow(page, list.box);
          // The keyboard goes on from the same row: past its other controls to the next row.
          for (let presses = 0; at.index === index; presses++) {
            assert.ok(presses < 6, `Tab stayed on row ${index}`);
            await page.keyboard.press("Tab");
            at = await focusedRow(page, list.box);
          }
          id += 1;
          index += 1;
          assert.equal(at.index, index, "Tab left the row for another than the next one");
          assert.ok(list.names(at.label, id), `the next row's control is «${at.label}»`);
        }
      });
    });
  }
}
