// @ts-check
// A stand-in staff server with many callers and one pool pack, for the pass-on dialog's bench
// and page test.
import { owner } from "./bench.mjs";

const now = new Date().toISOString();
const callerStates = ["active", "paused", "invited", "blocked"];

/** The pool pack every stand-in offers. */
export const poolPackName = "Стоматологии · Москва";
export const poolPackId = 20001;

/** @param {number} i */
export const callerName = (i) => `Сотрудник номер ${i}`;
/** @param {number} i */
export const callerId = (i) => 1000 + i;

/** @param {number} i */
const caller = (i) => ({
  id: callerId(i),
  name: callerName(i),
  username: `caller_${i}`,
  tg_name: null,
  state: callerStates[i % callerStates.length],
  bound: true,
  online: i % 3 === 0,
  last_seen_at: now,
  paused_by: i % 4 === 1 ? "admin" : null,
  pause_reason: null,
  max_touches: 20,
  open_alerts: 0,
  today: { calls: 10, touches: 8, talks: 3 },
  queue: { total: 40, due_now: 5 },
});

const pack = {
  id: poolPackId,
  name: poolPackName,
  caller_id: null,
  caller_name: null,
  lead_count: 120,
  fresh: 60,
  retry: 20,
  talked: 10,
  archived: 30,
  due_now: 0,
  reason: null,
  created_at: now,
  assigned_at: null,
};

/**
 * Answers for /staff with `count` callers (every fourth blocked) and one pool pack.
 * @param {number} count
 */
export function passOnServer(count) {
  const callers = { items: Array.from({ length: count }, (_, i) => caller(i)) };
  const overview = {
    totals: {
      callers_on_line: 0,
      callers_active: count,
      calls_today: 0,
      talks_today: 0,
      leads_in_work: 0,
      leads_in_pool: 120,
      archive_due: 0,
    },
    open_alerts: 0,
    bot: { state: "online", username: "tes_bot", link: "https://t.me/tes_bot", last_poll_ok_at: now },
    admins: [{ username: "owner_admin", enabled: true, connected: true }],
    unknown_attempts: [],
  };
  /** @param {URL} url */
  return (url) => {
    const path = url.pathname.replace(/^\/v1/, "");
    if (path === "/me") return owner;
    if (path === "/staff/overview") return overview;
    if (path === "/staff/callers") return callers;
    if (path === "/staff/alerts") return { items: [] };
    if (path === "/staff/packs") return { items: url.searchParams.get("pool") === "true" ? [pack] : [] };
    if (path === "/staff/archive")
      return { items: [], next_cursor: null, counts: { no_answer: 0, not_target: 0, not_exists: 0, closed: 0, due: 0 } };
    return null;
  };
}
