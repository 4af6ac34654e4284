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
