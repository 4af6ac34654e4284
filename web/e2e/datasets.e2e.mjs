// @ts-check
// Datasets, the export runner, import, review queue, connection and access
// keys on the demo server, in a browser and inside the fake shell.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, shellCalls, withPage } from "./harness.mjs";

/**
 * A locator's text with no-break spaces read as blanks.
 * @param {import("playwright-core").Locator} locator
 */
const textOf = async (locator) => (await locator.innerText()).replace(/\u00a0/g, " ");

/** @param {import("playwright-core").Page} page */
const columnNames = (page) =>
  page.getByRole("table", { name: "Базы" }).locator("thead th").evaluateAll((cells) => cells.map((c) => c.textContent?.trim()));

/** @param {import("playwright-core").Page} page */
const datasetNames = (page) =>
  page.getByRole("table", { name: "Базы" }).locator("tbody tr a").evaluateAll((links) => links.map((a) => a.textContent));

export function datasetsTests() {
  it("bases: lists the datasets and searches them trimmed and case-blind", async () => {
    await withPage("/bases?fixture=demo", {}, async ({ page }) => {
      await page.getByRole("table", { name: "Базы" }).waitFor();
      assert.deepEqual(await columnNames(page), ["База", "Компаний", "Результат", "Создана", "Открыть"]);
      assert.ok((await datasetNames(page)).length >= 6);
      const search = page.getByRole("searchbox", { name: "Найти базу" });
      await search.fill("  СТОМАТОЛОГИИ  ");
      await eventually(() => datasetNames(page), ["Стоматологии Москвы"], "search result");
      await search.fill("щщщ");
      await page.getByText("Ничего не нашлось").waitFor();
    });
  });

  it("bases: an empty world says so", async () => {
    await withPage("/bases?fixture=empty", {}, async ({ page }) => {
      await page.getByText("Баз пока нет").waitFor();
      assert.equal(await page.locator("[data-slot=stat-cells]").count(), 0);
    });
  });

  it("bases detail: a bad id and an unknown one", async () => {
    for (const id of ["abc", "0"]) {
      await withPage(`/bases/detail?id=${id}&fixture=demo`, {}, async ({ page }) => {
        await page.getByText("База не выбрана").waitFor();
        await page.getByRole("link", { name: "К списку баз" }).click();
        await page.waitForURL((u) => u.pathname === "/bases");
      });
    }
    await withPage("/bases/detail?id=999&fixture=demo", {}, async ({ page }) => {
      await page.getByText("Такой базы нет").waitFor();
    });
  });

  it("bases detail: title, actions, tabs, paging and the keyboard", async () => {
    await withPage("/bases/detail?id=301&fixture=demo", {}, async ({ page }) => {
      await page.getByRole("heading", { name: "Стоматологии Москвы", level: 1 }).waitFor();
      for (const name of ["Выгрузить", "Сотруднику…", "Запустить ещё раз"]) {
        assert.equal(await page.getByRole("button", { name }).isEnabled(), true, name);
      }
      const tabs = await page.getByRole("tablist", { name: "Результат" }).getByRole("tab").allInnerTexts();
      assert.deepEqual(tabs, ["Все", "Телефон", "Только почта", "Под вопросом", "Нет данных", "В работе", "Не искали"]);
      const shown = page.getByText(/^Показано /);
      await eventually(() => textOf(shown), "Показано 100 из 1 783", "first page");
      await page.getByRole("button", { name: "Показать ещё" }).click();
      await eventually(() => textOf(shown), "Показано 200 из 1 783", "second page");
      await page.getByRole("tab", { name: "Не искали" }).click();
      await eventually(async () => /^Показано \d+$/.test(await shown.innerText()), true, "no total for a state");
    });
  });
}
