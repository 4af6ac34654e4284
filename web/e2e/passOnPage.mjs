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

/** The one collection target the give-pack stand-in offers, chosen at once by the dialog. */
const target = {
  id: 7,
  city_code: "moscow",
  city_name: "Москва",
  business_type_code: "dentistry",
  business_type_label: "Стоматологии",
  state: "active",
  priority: 1,
  created_at: now,
  collect: { state: "done", tiles_total: 10, tiles_done: 10, tiles_incomplete: 0, last_collected_at: now, next_at: null },
  counts: {
    places: 300,
    with_site: 0,
    reviews_done: 0,
    sites_done: 0,
    egrul_done: 0,
    director_found: 0,
    director_phone: 0,
    director_email: 0,
    director_personal: 0,
    any_mobile: 0,
    org_mobile: 0,
    reliable_a: 0,
    reliable_b: 0,
    reliable_c: 0,
    closed: 0,
  },
  spent_usd: null,
  work_left: null,
};

/**
 * What the server would hand out to `callerIds`: 120 numbers shared between them.
 * @param {number[]} callerIds
 */
export const givePreview = (callerIds) => ({
  will_add: 120,
  selected: 300,
  too_many: false,
  suggested_name: "Стоматологии · Москва",
  by_kind: { director_mobile: 120, director_direct: 0, person_mobile: 0, office: 0 },
  per_caller: callerIds.map((id) => ({ caller_id: id, name: callerName(id - 1000), count: Math.floor(120 / callerIds.length) })),
  skipped_with_callers: [],
  skipped_in_pool: 0,
  no_phone: 0,
  archived: 0,
  closed: 0,
  duplicates: 0,
});

/**
 * Answers for /staff with `count` callers as `passOnServer` does, and for the give-pack dialog:
 * one collection target with places, no datasets, and a preview for whoever is chosen.
 * @param {number} count
 */
export function givePackServer(count) {
  const staff = passOnServer(count);
  /** @param {URL} url */
  return (url) => {
    const path = url.pathname.replace(/^\/v1/, "");
    if (path === "/places/targets") return { items: [target] };
    if (path === "/datasets") return { items: [], next_cursor: null };
    if (path === "/staff/packs/preview") return givePreview([]);
    return staff(url);
  };
}
