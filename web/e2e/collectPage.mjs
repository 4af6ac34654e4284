// @ts-check
// The places collection's pages as the page tests reach them, and the workbook they save.
import assert from "node:assert/strict";
import { inflateRawSync } from "node:zlib";

// The demo world is built on a page's first request; on a loaded machine
// that can take a while, so the first wait of each page is long.
export const firstLoad = { timeout: 90_000 };

/** @param {import("playwright-core").Page} page */
export const robotStatus = (page) => page.locator("[data-slot=robot-status]").innerText();
/** @param {import("playwright-core").Page} page */
export const robotCaption = (page) => page.locator("[data-slot=robot-caption]").innerText();
/** @param {import("playwright-core").Page} page */
export const sourceTexts = (page) =>
  page
    .locator("[data-slot=source]")
    .evaluateAll((items) => items.map((item) => /** @type {HTMLElement} */ (item).innerText.replace(/\s+/g, " ").trim()));

/**
 * What the page asked for the places list, newest last.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<Record<string, unknown>[]>}
 */
export const placesQueries = (page) =>
  page.evaluate(() => (window.__fixtureQueries ?? []).filter((call) => call.path === "/places").map((call) => call.query ?? {}));

/** @param {import("playwright-core").Page} page */
export const rowTitles = (page) =>
  page.locator("[data-slot=place-row] td:nth-child(2) button").evaluateAll((buttons) => buttons.map((b) => b.textContent));

/** @param {import("playwright-core").Page} page */
export const toolbar = (page) => page.getByRole("toolbar", { name: "Выбранные места" });

/**
 * The entries of a stored ZIP: name, method and text, read through the central directory.
 * @param {Buffer} file
 */
export function zipEntries(file) {
  const end = file.length - 22;
  assert.equal(file.readUInt32LE(end), 0x06054b50);
  const count = file.readUInt16LE(end + 10);
  let at = file.readUInt32LE(end + 16);
  const entries = [];
  for (let i = 0; i < count; i++) {
    const nameLength = file.readUInt16LE(at + 28);
    const name = file.subarray(at + 46, at + 46 + nameLength).toString("utf8");
    const size = file.readUInt32LE(at + 24);
    const local = file.readUInt32LE(at + 42);
    const method = file.readUInt16LE(local + 8);
    const start = local + 30 + file.readUInt16LE(local + 26) + file.readUInt16LE(local + 28);
    const bytes = file.subarray(start, start + size);
    entries.push({ name, method, text: (method === 0 ? bytes : inflateRawSync(bytes)).toString("utf8") });
    at += 46 + nameLength;
  }
  return entries;
}

const cityStems = ["Александров", "Берёзов", "Воскресенск", "Гаврилов", "Дмитров", "Ельнин", "Жуков", "Зарайск"];

/**
 * `count` cities with names of their own, as GET /lookups/cities answers: Александров-0000,
 * Берёзов-0001 and so on.
 * @param {number} count
 */
export const manyCities = (count) =>
  Array.from({ length: count }, (_, i) => ({
    code: `c${i}`,
    name: `${cityStems[i % cityStems.length] ?? ""}-${String(i).padStart(4, "0")}`,
  }));

/** A places dashboard with an idle robot and no targets yet. */
const emptyOverview = {
  robot: {
    enabled: true,
    continuous: true,
    state: "idle",
    pause_reason: null,
    paused_until: null,
    last_success_at: null,
    worker_stale: false,
    last_heartbeat_at: null,
  },
  today: { date: "2026-12-18", places_started: 0, daily_quota: 400, spent_usd: 0, daily_usd_limit: 2 },
  month: { spent_usd: 0, monthly_usd_limit: 50 },
  key: { limit_usd: null, remaining_usd: null, checked_at: null },
  resources: [],
  models: { extract: null, search: null },
  targets: [],
  background: null,
};

/**
 * A stand-in server's answers (see standIn in bench.mjs) for the places dashboard with no
 * targets, one business type and the given cities.
 * @param {{ code: string, name: string }[]} cities
 * @returns {(url: URL) => unknown}
 */
export const newTargetServer = (cities) => (url) => {
  const path = url.pathname.replace(/^\/v1/, "");
  if (path === "/me") return { name: "Владелец", role: "owner", key_id: 1, legacy: false };
  if (path === "/places/overview") return emptyOverview;
  if (path === "/lookups/cities") return cities;
  if (path === "/lookups/business-types") return [{ code: "school", label: "Частные школы", group: "Образование" }];
  return null;
};
