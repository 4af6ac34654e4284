// @ts-check
// Datasets, the export runner, import and the review queue on the demo server, in a browser and
// inside the fake shell.
import assert from "node:assert/strict";
import { it } from "node:test";
import { standIn } from "./bench.mjs";
import { eventually, shellCalls, withPage } from "./harness.mjs";
import { key, signedIn } from "./session.mjs";

/**
 * A locator's text with no-break spaces read as blanks.
 * @param {import("playwright-core").Locator} locator
 */
const textOf = async (locator) => (await locator.innerText()).replace(/\u00a0/g, " ");

/** @param {import("playwright-core").Page} page */
const columnNames = (page) =>
  page
    .getByRole("table", { name: "Базы" })
    .locator("thead th")
    .evaluateAll((cells) => cells.map((c) => c.textContent.trim()));

/** @param {import("playwright-core").Page} page */
const datasetNames = (page) =>
  page
    .getByRole("table", { name: "Базы" })
    .locator("tbody tr a")
    .evaluateAll((links) => links.map((a) => a.textContent));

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
      const tabs = await page.getByRole("radiogroup", { name: "Результат" }).getByRole("radio").allInnerTexts();
      assert.deepEqual(tabs, ["Все", "Телефон", "Только почта", "Под вопросом", "Нет данных", "В работе", "Не искали"]);
      const shown = page.getByText(/^Показано /);
      await eventually(() => textOf(shown), "Показано 100 из 1 783", "first page");
      await page.getByRole("button", { name: "Показать ещё" }).click();
      await eventually(() => textOf(shown), "Показано 200 из 1 783", "second page");
      await page.getByRole("radio", { name: "Не искали" }).click();
      await eventually(async () => /^Показано \d+$/.test(await shown.innerText()), true, "no total for a state");
    });
  });

  it("bases detail: End then Enter opens the last loaded row's card", async () => {
    await withPage("/bases/detail?id=301&fixture=demo", {}, async ({ page }) => {
      const grid = page.getByRole("grid", { name: "Компании базы" });
      await grid.waitFor();
      await grid.focus();
      await page.keyboard.press("End");
      const last = grid.locator("[data-current] [role=gridcell]").first();
      await eventually(() => last.count(), 1, "the cursor on the last row");
      const name = (await last.locator("span").first().innerText()).trim();
      await page.keyboard.press("Enter");
      await page.getByRole("dialog").getByText(name).first().waitFor();
    });
  });

  it("bases detail: after End, another tab starts from the top with the cursor row in view", async () => {
    await withPage("/bases/detail?id=301&fixture=demo", {}, async ({ page }) => {
      const grid = page.getByRole("grid", { name: "Компании базы" });
      const cursorInView = () =>
        page.evaluate(() => {
          const scroller = document.querySelector("[data-slot=companies-scroller]");
          const row = document.querySelector("[data-current]");
          if (!scroller || !row) return "no cursor";
          const box = scroller.getBoundingClientRect();
          const own = row.getBoundingClientRect();
          return own.top >= box.top - 0.5 && own.bottom <= box.bottom + 0.5
            ? `row ${String(row.getAttribute("aria-rowindex"))} in view`
            : "out of view";
        });
      // Once with the tab's list still to load, once with it cached.
      for (const round of [1, 2]) {
        await page.getByRole("radio", { name: "Все" }).click();
        await grid.waitFor();
        await grid.focus();
        await page.keyboard.press("End");
        await eventually(
          async () =>
            (await cursorInView()) !== "no cursor" &&
            (await page.locator("[data-slot=companies-scroller]").evaluate((el) => el.scrollTop)) > 0,
          true,
          `round ${round}: at the end`,
        );
        await page.getByRole("radio", { name: "Телефон" }).click();
        await grid.waitFor();
        await page.keyboard.press("Tab");
        await eventually(cursorInView, "row 2 in view", `round ${round}: the first row framed and in view`);
      }
    });
  });

  it("bases detail: the actions open the give-pack and launch dialogs for this dataset", async () => {
    await withPage("/bases/detail?id=301&fixture=demo", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Сотруднику…" }).click();
      await page.getByRole("dialog").waitFor();
      await page.keyboard.press("Escape");
      await eventually(() => page.getByRole("dialog").count(), 0, "give-pack dialog closed");
      await page.getByRole("button", { name: "Запустить ещё раз" }).click();
      await page.getByRole("dialog").waitFor();
    });
  });

  it("export: CSV remembers its task while it runs and ends with the file's name and rows", async () => {
    await withPage("/bases/detail?id=301&fixture=demo", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Выгрузить" }).click();
      await page.getByRole("menuitem", { name: "CSV — только контакты" }).click();
      await page.getByRole("button", { name: "Готовлю файл…" }).waitFor();
      // The task is remembered once the server has accepted it, a moment after the button turns.
      await page.waitForFunction(() => sessionStorage.getItem("arkvel.export.datasets.301") !== null);
      const entry = await page.evaluate(() => sessionStorage.getItem("arkvel.export.datasets.301"));
      assert.match(String(entry), /^\{"taskId":\d+,"format":"csv","saveAs":"Стоматологии Москвы · \d+ [а-я]+","at":\d+\}$/);
      const notice = page.locator("[data-slot=inline-notice]").filter({ hasText: "Файл готов" });
      await notice.waitFor();
      assert.match(await textOf(notice), /^Файл готов: Стоматологии Москвы · \d+ [а-я]+\.csv · 412 строк$/);
      assert.equal(await page.evaluate(() => sessionStorage.getItem("arkvel.export.datasets.301")), null);
    });
  });

  it("export: a cut workbook warns that the full list is in CSV", async () => {
    await withPage("/bases/detail?id=302&fixture=demo&demo-meth=xlsx-cut", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Выгрузить" }).click();
      await page.getByRole("menuitem", { name: "Excel" }).click();
      await page.getByText(/Excel вместил не всё — полный список в CSV$/).waitFor();
    });
  });

  it("export: inside the shell the file is saved and can be shown in its folder", async () => {
    const shell = {
      ...signedIn,
      export_download: { value: "/home/anna/Downloads/Стоматологии Москвы.xlsx" },
      reveal_file: { value: null },
    };
    await withPage("/bases/detail?id=301&fixture=demo", { shell }, async ({ page }) => {
      await page.getByRole("button", { name: "Выгрузить" }).click();
      await page.getByRole("menuitem", { name: "Excel" }).click();
      await page.getByText("Сохранено: ~/Downloads/Стоматологии Москвы.xlsx · 412 строк").waitFor();
      await page.getByRole("button", { name: "Показать в папке" }).click();
      await eventually(
        async () => (await shellCalls(page)).filter((c) => c.cmd === "reveal_file").map((c) => c.args),
        [{ path: "/home/anna/Downloads/Стоматологии Москвы.xlsx" }],
        "reveal",
      );
      const download = (await shellCalls(page)).find((c) => c.cmd === "export_download");
      assert.deepEqual(download?.args.fileName, "profiles.xlsx");
    });
  });

  it("export: inside the shell a save that names no file or is refused shows the failure, never ready", async () => {
    const shell = {
      ...signedIn,
      export_download: [{ value: "" }, { error: "Не удалось сохранить файл: No space left on device" }],
    };
    await withPage("/bases/detail?id=301&fixture=demo", { shell }, async ({ page }) => {
      const notice = page.locator("[data-slot=inline-notice]");
      const said = async () => (await textOf(notice)).split("\n")[0];
      await page.getByRole("button", { name: "Выгрузить" }).click();
      await page.getByRole("menuitem", { name: "Excel" }).click();
      await notice.filter({ hasText: "Не выгрузилось" }).waitFor();
      assert.equal(await said(), "Не выгрузилось: Файл собран, но не скачался");
      await notice.getByRole("button", { name: "Повторить" }).click();
      await notice.filter({ hasText: "No space" }).waitFor();
      assert.equal(await said(), "Не выгрузилось: Не удалось сохранить файл: No space left on device");
      assert.equal(await page.getByText(/^(Файл готов|Сохранено)/).count(), 0);
      const calls = (await shellCalls(page)).filter((c) => c.cmd === "export_download");
      assert.equal(calls.length, 2);
    });
  });

  it("import: in a browser only the history is shown", async () => {
    await withPage("/import?fixture=demo", {}, async ({ page }) => {
      await page.getByText("Загрузка файлов — в приложении").waitFor();
      assert.equal(await page.getByRole("button", { name: "Выбрать файл" }).isDisabled(), true);
      await page.getByRole("table", { name: "История" }).waitFor();
    });
  });

  it("import: a picked database file is checked, previewed and applied", async () => {
    const shell = {
      ...signedIn,
      pick_import_file: { value: { path: "/home/anna/clients.DB", fileName: "clients.DB", sizeBytes: 2048 } },
      import_stage: { value: { status: 200, body: '{"staging_object_id":"st-1","file_hash":"abc","file_name":"clients.DB"}' } },
    };
    await withPage("/import?fixture=demo", { shell }, async ({ page }) => {
      await page.getByRole("button", { name: "Выбрать файл" }).click();
      assert.equal(await page.getByRole("combobox", { name: "Источник" }).innerText(), "Старый реестр");
      await page.getByRole("button", { name: "Проверить" }).click();
      const cells = page.locator("[data-slot=import-card] [data-slot=stat-cell]");
      await eventually(() => cells.count(), 5, "preview");
      const texts = await cells.allInnerTexts();
      assert.deepEqual(
        texts.map((t) => t.replace(/\s+/g, " ").trim()),
        ["Новые 128", "Обновятся 14", "Дубли 6", "Расхождения не попадут 2", "С ошибками не попадут 3"],
      );
      await page.locator("[data-slot=import-card]").getByRole("button", { name: "Применить" }).click();
      const dialog = page.getByRole("dialog", { name: "Применить к базе?" });
      assert.equal(
        await dialog.locator("[data-slot=modal-description]").innerText(),
        "Добавится 128, обновится 14. Расхождения и строки с ошибками (5) не попадут.",
      );
      await dialog.getByRole("button", { name: "Применить" }).click();
      await page.getByText("Готово: добавлено 128, обновлено 14").waitFor();
      const staged = (await shellCalls(page)).filter((c) => c.cmd === "import_stage");
      assert.deepEqual(
        staged.map((c) => c.args),
        [{ path: "/home/anna/clients.DB", fileName: "clients.DB" }],
      );
    });
  });

  it("import: a refused upload shows the server's own text with a retry", async () => {
    const shell = {
      ...signedIn,
      pick_import_file: { value: { path: "/home/anna/big.csv", fileName: "big.csv", sizeBytes: 1 } },
      import_stage: { value: { status: 413, body: '{"detail":"Файл больше 200 МБ — разбейте его на части"}' } },
    };
    await withPage("/import?fixture=demo", { shell }, async ({ page }) => {
      await page.getByRole("button", { name: "Выбрать файл" }).click();
      assert.equal(await page.getByRole("combobox", { name: "Источник" }).innerText(), "Клиентский файл");
      await page.getByRole("button", { name: "Проверить" }).click();
      const notice = page.locator("[data-slot=import-card] [data-slot=inline-notice]");
      await notice.getByText("Файл больше 200 МБ — разбейте его на части").waitFor();
      await notice.getByRole("button", { name: "Повторить" }).waitFor();
    });
  });

  it("control: accepting lowers the count; closing a group warns first", async () => {
    await withPage("/control?fixture=demo", {}, async ({ page }) => {
      const waiting = page.locator("[data-slot=open-items]");
      await waiting.waitFor();
      const before = Number((await textOf(waiting)).replace(/\D/g, ""));
      const row = page.locator("[data-review-id]").first();
      await row.hover();
      await row.getByRole("button", { name: "Принять" }).click();
      await eventually(async () => Number((await textOf(waiting)).replace(/\D/g, "")), before - 1, "one less waiting");
      await page.locator("[data-slot=review-group]").getByRole("button", { name: "Закрыть все" }).click();
      const dialog = page.getByRole("dialog", { name: "Закрыть все «Бот не ответил»?" });
      assert.match(
        await dialog.locator("[data-slot=modal-description]").innerText(),
        /^\d+ закроются без повторных запросов\. Духлес от этого не продолжит — для него нажмите «Принять» в строке\.$/,
      );
    });
  });

  it("bases: a wrong-shaped answer says so inside the frame, and «Повторить» brings the list once it is right", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const dataset = {
        id: 7,
        name: "Школы Казани",
        description: null,
        state: "ready",
        member_count: 12,
        filter_snapshot: {},
        created_by: null,
        created_at: "2026-03-01T09:00:00Z",
        immutable_at: null,
        snapshot_task_id: null,
        snapshot_task_state: null,
        snapshot_error_code: null,
        snapshot_error_message_safe: null,
        snapshot_updated_at: null,
      };
      let healed = false;
      await standIn(context, origin, (address) => {
        const path = address.pathname.replace(/^\/v1/, "");
        if (path === "/me") return { name: "Анна", role: "owner", key_id: 1, legacy: false };
        if (path === "/datasets") return healed ? { items: [dataset], next_cursor: null } : { items: null, next_cursor: null };
        return null;
      });
      await page.goto(url(`/bases?fixture=off&api=${encodeURIComponent(origin)}`));
      await page.getByText("Сервер ответил непонятно — попробуйте ещё раз").waitFor();
      await page.getByRole("navigation").getByRole("link", { name: /Базы/ }).waitFor();
      healed = true;
      await page.getByRole("button", { name: "Повторить" }).click();
      await eventually(() => datasetNames(page), ["Школы Казани"], "the list once the answer is right");
    });
  });
}
