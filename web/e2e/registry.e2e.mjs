// @ts-check
// The launch dialog, the company card, the search palette and the register on
// the demo server.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";

/**
 * Opens the launch dialog the way a page without the provider would.
 * @param {import("playwright-core").Page} page
 * @param {Record<string, unknown>} request
 */
const askLaunch = (page, request) =>
  page.evaluate((detail) => window.dispatchEvent(new CustomEvent("arkvel:launch", { detail })), request);

/** @param {import("playwright-core").Page} page */
const launchDialog = (page) => page.locator("[data-slot=launch-dialog]");

/**
 * The demo calls the page made so far, as "METHOD /path".
 * @param {import("playwright-core").Page} page
 * @returns {Promise<string[]>}
 */
const fixtureCalls = (page) => page.evaluate(() => /** @type {any} */ (window).__fixtureCalls?.slice() ?? []);

/**
 * Drops one page parameter without a reload, as a switch turned off.
 * @param {import("playwright-core").Page} page
 * @param {string} name
 */
const dropParam = (page, name) =>
  page.evaluate((param) => {
    const url = new URL(window.location.href);
    url.searchParams.delete(param);
    window.history.replaceState(window.history.state, "", url);
  }, name);

/** @param {import("playwright-core").Page} page */
const palette = (page) => page.locator("[data-slot=command-palette]");

/** @param {import("playwright-core").Page} page */
const companyCard = (page) => page.locator("[data-slot=company-card]");

/**
 * Types a search into a freshly opened palette.
 * @param {import("playwright-core").Page} page
 * @param {string} text
 */
async function searchInPalette(page, text) {
  await page.keyboard.press("Control+KeyK");
  const box = palette(page).getByPlaceholder("Компания, ИНН или ФИО руководителя");
  await box.waitFor();
  await box.pressSequentially(text);
  return box;
}

export function registryTests() {
  it("palette: Enter before the results opens the first one's card, once per opening", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      const box = await searchInPalette(page, "Тену");
      assert.doesNotMatch(await palette(page).innerText(), /⌘/);
      assert.match(await palette(page).innerText(), /Ctrl\s*K/i);
      await box.press("Enter");
      const card = companyCard(page);
      await card.getByRole("heading", { name: "ООО «Тенунета»" }).waitFor();
      await card.getByText("Ещё не искали").waitFor();
      await palette(page).waitFor({ state: "detached" });
      await card.getByRole("button", { name: "Закрыть" }).click();
      await card.waitFor({ state: "detached" });
      await searchInPalette(page, "Тену");
      await palette(page).getByRole("option", { name: /Тенунета/ }).first().click();
      await card.getByRole("heading", { name: "ООО «Тенунета»" }).waitFor();
      const rusprofile = (await fixtureCalls(page)).filter((c) => c === "POST /organizations/8919/rusprofile-detail");
      assert.equal(rusprofile.length, 2, "one detail request per opening");
      await card.getByRole("button", { name: "Найти контакты" }).click();
      await launchDialog(page).getByText("Запуск · 1 компания").waitFor();
    });
  });

  it("palette: says «Нет связи с сервером» offline", async () => {
    await withPage("/registry?fixture=offline", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await searchInPalette(page, "Тену");
      await palette(page).getByText("Нет связи с сервером").waitFor();
    });
  });

  it("launch: ends in «Запущено» after a lost queue answer the server did take", async () => {
    await withPage("/registry?fixture=demo&demo-launch=timeout", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 2, organizationIds: [1003, 1001] });
      const dialog = launchDialog(page);
      await dialog.getByText("Запуск · 2 компании").waitFor();
      const start = dialog.getByRole("button", { name: "Запустить" });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled");
      await start.click();
      await dialog.getByText("Запущено").waitFor();
      await dialog.getByRole("button", { name: "Открыть Духлес" }).waitFor();
      const calls = await fixtureCalls(page);
      assert.equal(calls.filter((c) => c === "POST /campaigns").length, 1, "one draft");
      assert.equal(calls.filter((c) => /^POST \/campaigns\/\d+\/queue$/.test(c)).length, 1, "queued once");
    });
  });

  it("launch: asks before a large launch and re-uses the draft", async () => {
    await withPage("/registry?fixture=demo&demo-launch=large", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      const start = dialog.getByRole("button", { name: "Запустить", exact: true });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled");
      await start.click();
      await dialog.getByText(/^Большой запуск: 6\s200 руководителей, займёт до .+\. Запустить\?$/).waitFor();
      await dialog.getByRole("button", { name: "Да, запустить" }).click();
      await dialog.getByText("Запущено").waitFor();
      await dialog.getByRole("button", { name: "Готово" }).click();
      await dialog.waitFor({ state: "detached" });
    });
  });

  it("launch: retries a failed build under a new key and says who has no key", async () => {
    await withPage("/registry?fixture=demo&demo-launch=failed", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      await dialog.getByText("Не удалось собрать базу").waitFor({ timeout: 10_000 });
      await dialog.getByRole("button", { name: "Повторить" }).click();
      await eventually(() => dialog.getByRole("button", { name: "Запустить" }).isEnabled(), true, "previews after the retry");
    });
    await withPage("/registry?fixture=demo&demo-launch=nobody", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      await dialog.getByText("У этих компаний нет ИНН руководителя").waitFor({ timeout: 10_000 });
      assert.deepEqual(await dialog.locator("[data-slot=modal-footer] button").allInnerTexts(), ["Закрыть"]);
    });
  });

  it("launch: a failed queue, BotHub and back, then a launch that runs", async () => {
    await withPage("/registry?fixture=demo&demo-launch=queue-error", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      const start = dialog.getByRole("button", { name: "Запустить" });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled");
      await start.click();
      await dialog.getByText("Сервер ответил ошибкой").waitFor();
      await dropParam(page, "demo-launch");
      await dialog.getByRole("radio", { name: "BotHub" }).click();
      await eventually(
        async () => (await fixtureCalls(page)).some((c) => /^POST \/campaigns\/\d+\/cancel$/.test(c)),
        true,
        "the Dukhless draft cancelled",
      );
      await dialog.getByRole("radio", { name: "Духлес" }).click();
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled again");
      await start.click();
      await dialog.getByText("Запущено").waitFor();
    });
  });
}
