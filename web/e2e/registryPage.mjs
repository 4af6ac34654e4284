// @ts-check
// The register's page, its search palette, company card and launch dialog, as the page tests
// reach them on the demo server.

/** @param {import("playwright-core").Page} page */
export const launchDialog = (page) => page.locator("[data-slot=launch-dialog]");

/**
 * Opens the launch dialog the way a page without the provider would. The provider starts
 * listening in an effect that runs a moment after the frame is on screen, and a request sent
 * before that is lost; so it is sent again until the dialog shows. One sent while a dialog
 * opens is ignored by the provider.
 * @param {import("playwright-core").Page} page
 * @param {Record<string, unknown>} request
 */
export async function askLaunch(page, request) {
  const until = Date.now() + 60_000;
  for (;;) {
    await page.evaluate((detail) => window.dispatchEvent(new CustomEvent("arkvel:launch", { detail })), request);
    try {
      await launchDialog(page).waitFor({ timeout: 2_000 });
      return;
    } catch (failure) {
      if (Date.now() > until) throw failure;
    }
  }
}

/**
 * The demo calls the page made so far, as "METHOD /path".
 * @param {import("playwright-core").Page} page
 * @returns {Promise<string[]>}
 */
export const fixtureCalls = (page) => page.evaluate(() => window.__fixtureCalls?.slice() ?? []);

/**
 * Drops one page parameter without a reload, as a switch turned off.
 * @param {import("playwright-core").Page} page
 * @param {string} name
 */
export const dropParam = (page, name) =>
  page.evaluate((param) => {
    const url = new URL(window.location.href);
    url.searchParams.delete(param);
    window.history.replaceState(window.history.state, "", url);
  }, name);

/** @param {import("playwright-core").Page} page */
export const palette = (page) => page.locator("[data-slot=command-palette]");

/** @param {import("playwright-core").Page} page */
export const companyCard = (page) => page.locator("[data-slot=company-card]");

/**
 * Types a search into a freshly opened palette.
 * @param {import("playwright-core").Page} page
 * @param {string} text
 */
export async function searchInPalette(page, text) {
  await page.keyboard.press("Control+KeyK");
  const box = palette(page).getByPlaceholder("Компания, ИНН или ФИО руководителя");
  await box.waitFor();
  await box.pressSequentially(text);
  return box;
}

// The Russian layout's letters by their keys.
const russianKeys = /** @type {Record<string, string>} */ ({ Т: "KeyN", е: "KeyT", н: "KeyY", у: "KeyE", x: "KeyX" });

/**
 * Presses each letter's key at once, the way a Russian keyboard sends it: a key press
 * carrying the letter (Playwright's own typing of Cyrillic inserts text without key presses).
 * @param {import("playwright-core").Page} page
 * @param {string} text
 * @param {number} [delay] milliseconds between two letters
 */
export async function pressKeys(page, text, delay = 0) {
  const cdp = await page.context().newCDPSession(page);
  let first = true;
  for (const letter of text) {
    if (!first && delay > 0) await new Promise((resolve) => setTimeout(resolve, delay));
    first = false;
    const code = russianKeys[letter] ?? "";
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", key: letter, code, text: letter, unmodifiedText: letter });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", key: letter, code });
  }
  await cdp.detach();
}

/**
 * The positions (from 1) of the chosen rows among the drawn ones.
 * @param {import("playwright-core").Page} page
 */
export const chosenRows = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll("[data-slot=registry-row]")]
      .map((row, i) => (row.getAttribute("aria-selected") === "true" ? i + 1 : 0))
      .filter((n) => n > 0),
  );

/** @param {import("playwright-core").Page} page */
export async function registryReady(page) {
  await page.locator("[data-slot=registry-row]").first().waitFor();
}

/**
 * What has the keyboard: "body"; a button as "button: " and its label, with " (busy)" while
 * its work runs; anything else by its data-slot, else its tag.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<string>}
 */
export const focused = (page) =>
  page.evaluate(() => {
    const active = document.activeElement;
    if (!active || active === document.body) return "body";
    if (active.tagName === "BUTTON") {
      const busy = active.getAttribute("aria-disabled") === "true" ? " (busy)" : "";
      return `button: ${(active.getAttribute("aria-label") ?? active.textContent).trim()}${busy}`;
    }
    return active.getAttribute("data-slot") ?? active.tagName.toLowerCase();
  });

/**
 * Presses Tab until `target` (as `focused` names it) has the keyboard.
 * @param {import("playwright-core").Page} page
 * @param {string} target
 */
export async function tabTo(page, target, limit = 12) {
  /** @type {string[]} */
  const passed = [];
  for (let i = 0; i < limit; i++) {
    await page.keyboard.press("Tab");
    const now = await focused(page);
    if (now === target) return;
    passed.push(now);
  }
  throw new Error(`Tab did not reach ${target}; it went through ${passed.join(", ")}`);
}
