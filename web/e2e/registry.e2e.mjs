// @ts-check
// The register and the company card on the demo server.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { chosenRows, companyCard, launchDialog, palette, registryReady, searchInPalette, tabTo } from "./registryPage.mjs";

export function registryTests() {
  it("register: the address's states win over the stored filter and change in place", async () => {
    const stored = JSON.stringify({ region: ["77"], okved: ["62"], states: ["pending"] });
    await withPage("/registry?state=found,review&fixture=demo", { session: { "arkvel.registry.filter": stored } }, async ({ page }) => {
      await registryReady(page);
      const chips = page.getByRole("group", { name: "Статус контактов" });
      const pressed = async () => {
        const names = [];
        for (const button of await chips.getByRole("button").all()) {
          if ((await button.getAttribute("aria-pressed")) === "true") names.push(await button.innerText());
        }
        return names;
      };
      assert.deepEqual(await pressed(), ["Телефон", "Под вопросом"]);
      assert.equal(await page.getByRole("button", { name: /^Убрать «/ }).count(), 0, "no stored tags");
      const before = await page.evaluate(() => history.length);
      await chips.getByRole("button", { name: "Нет данных" }).click();
      await eventually(() => page.evaluate(() => location.search), "?state=found,review,searched_no_data&fixture=demo", "the address");
      assert.equal(await page.evaluate(() => history.length), before, "no new history entry");
      const narrow = page.getByRole("button", { name: "Сузьте фильтр" });
      await narrow.waitFor();
      assert.equal(await narrow.isDisabled(), true);
    });
  });

  it("register: a bare address brings back the stored states and search with the rest of the filter", async () => {
    const stored = JSON.stringify({ q: "Тену", region: ["77"], states: ["found"], okvedMode: "any" });
    await withPage("/registry?fixture=demo", { session: { "arkvel.registry.filter": stored } }, async ({ page }) => {
      await page.getByRole("group", { name: "Статус контактов" }).waitFor();
      const box = page.getByRole("searchbox", { name: "Найти компанию" });
      const shown = async () => ({
        address: decodeURIComponent(await page.evaluate(() => location.search)),
        box: await box.inputValue(),
        found: await page
          .getByRole("group", { name: "Статус контактов" })
          .getByRole("button", { name: "Телефон" })
          .getAttribute("aria-pressed"),
        region: await page.getByRole("button", { name: "Убрать «Москва»" }).count(),
        stored: await page.evaluate(() => {
          /** @type {unknown} */
          const parsed = JSON.parse(sessionStorage.getItem("arkvel.registry.filter") ?? "{}");
          const kept = /** @type {Record<string, unknown>} */ (parsed);
          return `${String(kept.q)}|${String(kept.states)}|${String(kept.region)}`;
        }),
      });
      const expected = { address: "?fixture=demo&state=found&q=Тену", box: "Тену", found: "true", region: 1, stored: "Тену|found|77" };
      await eventually(shown, expected, "the stored filter in the page, the address and storage");
      await page
        .locator("[data-slot=registry-count]")
        .getByText(/^Показано/)
        .waitFor();
      assert.deepEqual(await shown(), expected, "and it stays");
    });
  });

  it("register: the «Регион» and «Фильтры» popovers are dialogs named by their buttons", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await registryReady(page);
      for (const name of ["Регион", "Фильтры"]) {
        await page.getByRole("button", { name, exact: true }).click();
        await page.getByRole("dialog", { name }).waitFor();
        await page.keyboard.press("Escape");
        await eventually(() => page.getByRole("dialog").count(), 0, `«${name}» closed`);
      }
    });
  });

  it("register: a failed count leaves no placeholder in the statistics row", async () => {
    await withPage("/registry?fixture=demo&demo-registry=count-error&q=%D0%A2%D0%B5%D0%BD%D1%83", {}, async ({ page }) => {
      const bar = page.getByRole("toolbar", { name: "Все по фильтру" });
      await bar.getByRole("button", { name: "Повторить" }).waitFor();
      const count = page.locator("[data-slot=registry-count]");
      assert.match(await count.innerText(), /^Показано \d+$/);
      assert.equal(await count.locator("[data-slot=skeleton]").count(), 0);
    });
  });

  it("register: keyboard selection, Ctrl+A and Escape; Ctrl+A in the box selects its text", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await registryReady(page);
      for (const key of ["Shift+ArrowDown", "Shift+ArrowDown", "Shift+ArrowDown", "Shift+ArrowDown", "Shift+ArrowUp", "Shift+ArrowUp"]) {
        await page.keyboard.press(key);
      }
      assert.deepEqual(await chosenRows(page), [1, 2]);
      await page.keyboard.press("Escape");
      assert.deepEqual(await chosenRows(page), []);
      await page.keyboard.press("Control+KeyA");
      await page.getByRole("checkbox", { name: "Снять загруженные" }).waitFor();
      await page
        .getByRole("toolbar", { name: "Выбранные компании" })
        .getByText(/Выбрано 100/)
        .waitFor();
      await page.keyboard.press("Control+Shift+KeyA");
      assert.deepEqual(await chosenRows(page), []);
      const box = page.getByRole("searchbox", { name: "Найти компанию" });
      await box.fill("Тен");
      await box.press("Control+KeyA");
      assert.deepEqual(await chosenRows(page), []);
      const selected = await box.evaluate((el) => {
        const input = /** @type {HTMLInputElement} */ (el);
        return (input.selectionEnd ?? 0) - (input.selectionStart ?? 0);
      });
      assert.equal(selected, 3);
    });
  });

  it("register: Down and Enter open a row's card; a launch on chosen rows clears them", async () => {
    await withPage("/registry?fixture=demo&demo-launch=large", {}, async ({ page }) => {
      await registryReady(page);
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      const card = companyCard(page);
      await card.getByText("Ещё не искали").waitFor();
      await card.getByRole("button", { name: "Найти контакты" }).click();
      const dialog = launchDialog(page);
      await dialog.getByText("Запуск · 1 компания").waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await page.locator("[data-slot=registry-row]").nth(2).click();
      await page
        .locator("[data-slot=registry-row]")
        .nth(4)
        .click({ modifiers: ["Shift"] });
      assert.deepEqual(await chosenRows(page), [3, 4, 5]);
      await page.getByRole("toolbar", { name: "Выбранные компании" }).getByRole("button", { name: "Запустить" }).click();
      const start = dialog.getByRole("button", { name: "Запустить", exact: true });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled");
      await start.click();
      await dialog.getByText(/^Большой запуск: 6\s200 руководителей/).waitFor();
      await dialog.getByRole("button", { name: "Да, запустить" }).click();
      await dialog.getByText("Запущено").waitFor();
      await dialog.getByRole("button", { name: "Готово" }).click();
      await eventually(() => chosenRows(page), [], "the selection cleared");
    });
  });

  it("register: «Все» with the total hands the whole filter to «Сотруднику…»", async () => {
    await withPage("/registry?fixture=demo&q=%D0%9E%D0%9E%D0%9E", {}, async ({ page }) => {
      await registryReady(page);
      await page.keyboard.press("Control+KeyA");
      const bar = page.getByRole("toolbar", { name: "Выбранные компании" });
      const all = bar.getByRole("button", { name: /^Все \d/ });
      await all.waitFor();
      const total = (await all.innerText()).replace(/^Все /, "");
      await all.click();
      await eventually(async () => (await bar.innerText()).startsWith(`Выбрано ${total}`), true, "whole mode");
      await bar.getByRole("button", { name: "Сотруднику…" }).click();
      await page
        .getByRole("dialog")
        .getByText(new RegExp(`^Реестр · все по фильтру, ${total} компани`))
        .waitFor();
    });
  });

  it("register: the palette's «Все результаты в реестре» fills the search", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await registryReady(page);
      await searchInPalette(page, "Тену");
      const all = palette(page).getByRole("option", { name: "Все результаты в реестре" });
      await eventually(async () => (await all.getAttribute("aria-disabled")) !== "true", true, "results in");
      await all.click();
      await eventually(() => page.evaluate(() => decodeURIComponent(location.search)), "?q=Тену", "the address");
      await eventually(() => page.getByRole("searchbox", { name: "Найти компанию" }).inputValue(), "Тену", "the search box");
    });
  });

  it("register: OKVED picker offers a typed code, drops edits on Escape, adds a section tag on «Готово»", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await registryReady(page);
      await page.getByRole("button", { name: "ОКВЭД" }).click();
      const picker = page.locator("[data-slot=okved-picker]");
      const list = picker.locator("[data-slot=okved-list]");
      await eventually(() => list.locator("[data-okved-row]").count(), 21, "21 sections");
      await picker.getByRole("checkbox", { name: "Весь раздел C" }).click();
      const search = picker.getByRole("textbox", { name: "Найти ОКВЭД" });
      await search.fill("47.19");
      await eventually(
        () => list.locator("[data-okved-row]").first().innerText(),
        "47.19\nКод целиком, со всеми вложенными",
        "the typed code first",
      );
      await search.press("Escape");
      assert.equal(await search.inputValue(), "");
      await page.keyboard.press("Escape");
      await picker.waitFor({ state: "detached" });
      assert.equal(await page.getByRole("button", { name: /^Убрать «C · / }).count(), 0, "edits dropped");
      await page.getByRole("button", { name: "ОКВЭД" }).click();
      await picker.getByRole("checkbox", { name: "Весь раздел C" }).click();
      await picker.getByRole("button", { name: "Готово" }).click();
      await page.getByRole("button", { name: "Убрать «C · Обрабатывающие производства»" }).waitFor();
    });
  });

  it("register: OKVED picker by keyboard goes through a one-child class and keeps the arrows working", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await registryReady(page);
      await page.getByRole("button", { name: "ОКВЭД" }).click();
      const picker = page.locator("[data-slot=okved-picker]");
      const list = picker.locator("[data-slot=okved-list]");
      await eventually(() => list.locator("[data-okved-row]").count(), 21, "21 sections");
      const focused = () =>
        page.evaluate(() => document.activeElement?.closest("[data-okved-row]")?.textContent.match(/^[\d.]+/)?.[0] ?? null);
      /** @param {string[]} keys */
      const press = async (keys) => {
        for (const key of keys) await page.keyboard.press(key);
      };
      // From the search field: down to section J (the tenth), into it, down to class 62 (the fifth), into it.
      await press(["ArrowDown", ...Array.from({ length: 9 }, () => "ArrowDown"), "ArrowRight"]);
      await eventually(focused, "58", "the first class of J");
      await press(["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowRight"]);
      // 62 holds only 62.0, so the list is 62.0's own.
      await eventually(focused, "62.01", "the first row under 62.0");
      await press(["ArrowDown"]);
      assert.equal(await focused(), "62.02");
      // Up goes to 62's level, which goes straight down again: the first row stays reachable.
      await press(["ArrowLeft"]);
      await eventually(focused, "58", "back in J");
      await press(["ArrowUp"]);
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Найти ОКВЭД");
    });
  });

  it("card: the ОГРН, ИНН and КПП tiles show every digit for a company and a sole trader", async () => {
    for (const q of ["ООО", "ИП"]) {
      await withPage(`/registry?fixture=demo&q=${encodeURIComponent(q)}`, {}, async ({ page }) => {
        await registryReady(page);
        await page.keyboard.press("ArrowDown");
        await page.keyboard.press("Enter");
        const card = companyCard(page);
        const tiles = card.locator("[data-slot=copy-tile]");
        await tiles.first().waitFor();
        const shown = await tiles.evaluateAll((all) =>
          all.map((tile) => {
            const value = /** @type {HTMLElement} */ (tile.lastElementChild);
            const label = tile.firstElementChild?.textContent ?? "";
            return {
              label,
              digits: value.textContent.length,
              fits: value.scrollWidth <= value.clientWidth && tile.scrollWidth <= tile.clientWidth,
            };
          }),
        );
        const expected =
          q === "ИП"
            ? [
                { label: "ИНН", digits: 12, fits: true },
                { label: "ОГРН", digits: 15, fits: true },
              ]
            : [
                { label: "ИНН", digits: 10, fits: true },
                { label: "ОГРН", digits: 13, fits: true },
                { label: "КПП", digits: 9, fits: true },
              ];
        assert.deepEqual(shown, expected);
      });
    }
  });

  it("register: «Повторить» at the end of the list, by keyboard alone, hands the keyboard and the cursor to the first new row", async () => {
    // The demo fails the third page and its repeat, then answers.
    await withPage("/registry?fixture=demo&demo-registry=page-error", {}, async ({ page }) => {
      await registryReady(page);
      const count = page.locator("[data-slot=registry-count]");
      const more = page.locator("[data-slot=registry-more]");
      // End puts the cursor on the last loaded row, which asks for the next page.
      await page.keyboard.press("End");
      await eventually(async () => (await count.innerText()).startsWith("Показано 200"), true, "the second page");
      await page.keyboard.press("End");
      await more.getByText("Не догрузилось").waitFor();
      // From the grid, past the header's check box, to the list's last row.
      await tabTo(page, "button: Повторить");
      await page.keyboard.press("Enter");
      await eventually(async () => (await count.innerText()).startsWith("Показано 300"), true, "the third page");
      const cursor = () =>
        page.evaluate(() => ({
          grid: document.activeElement?.getAttribute("data-slot") ?? null,
          row: document.querySelector("[data-slot=registry-row][data-cursor]")?.getAttribute("aria-rowindex") ?? null,
        }));
      // Row 201 is the grid's row 202: the header is its first.
      assert.deepEqual(await cursor(), { grid: "registry-grid", row: "202" }, "the keyboard on row 201");
      await page.keyboard.press("ArrowDown");
      assert.deepEqual(await cursor(), { grid: "registry-grid", row: "203" }, "and it goes on from there");
    });
  });

  it("register: a failed page retries, a hung first page shows 12 placeholders, a slow count offers «Повторить»", async () => {
    await withPage("/registry?fixture=demo&demo-registry=page-error", {}, async ({ page }) => {
      await registryReady(page);
      const scroller = page.locator("[data-slot=registry-scroller]");
      const more = page.locator("[data-slot=registry-more]");
      for (let i = 0; i < 40 && !(await more.getByText("Не догрузилось").isVisible()); i++) {
        await scroller.evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
        await page.waitForTimeout(250);
      }
      await more.getByText("Не догрузилось").waitFor();
      // From the keyboard: the button gives way to the spinner, and the focus stays on its row.
      await more.getByRole("button", { name: "Повторить" }).focus();
      await page.keyboard.press("Enter");
      assert.equal(await page.evaluate(() => document.activeElement?.closest("[data-slot=registry-more]") !== null), true, "focus kept");
      await eventually(
        async () => (await page.locator("[data-slot=registry-count]").innerText()).startsWith("Показано 300"),
        true,
        "third page",
      );
    });
    await withPage("/registry?fixture=demo&demo-registry=hang", {}, async ({ page }) => {
      await page.locator("[data-slot=registry-placeholders]").waitFor();
      assert.equal(await page.locator("[data-slot=registry-placeholders] [role=row]").count(), 12);
    });
    await withPage("/registry?fixture=demo&demo-registry=count-slow&q=%D0%A2%D0%B5%D0%BD%D1%83", {}, async ({ page }) => {
      const bar = page.getByRole("toolbar", { name: "Все по фильтру" });
      await bar.getByRole("button", { name: "Повторить" }).waitFor({ timeout: 60_000 });
      assert.match(await bar.innerText(), /Все по фильтру · —/);
    });
  });
}
