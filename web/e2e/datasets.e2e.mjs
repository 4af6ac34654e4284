// @ts-check
// Datasets, the export runner, import, review queue, connection and access
// keys on the demo server, in a browser and inside the fake shell.
import assert from "node:assert/strict";
import { it } from "node:test";
import { standIn } from "./bench.mjs";
import { eventually, shellCalls, withPage } from "./harness.mjs";
import { withFrozenClock } from "./overview.e2e.mjs";

const key = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";
const baseUrl = "https://control.tesmara.invalid/";
const signedIn = { settings_get: { value: { baseUrl, hasToken: true } }, updates_pending: { value: null } };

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

  it("connection: in a browser the status shows and the form is read-only", async () => {
    await withPage("/connection?fixture=demo", {}, async ({ page }) => {
      await page
        .locator("[data-slot=connection-status]")
        .getByText(/^На связи · проверено в \d\d:\d\d$/)
        .waitFor();
      assert.equal(await page.getByLabel("Адрес").isDisabled(), true);
      assert.equal(await page.getByLabel("Ключ доступа").isDisabled(), true);
      await page.getByText("Изменить можно в приложении").waitFor();
      const rows = await page.locator("[data-slot=usage-row] dd").allInnerTexts();
      assert.equal(rows.length, 2);
      for (const text of rows) assert.match(text, /^занято \d+%$/);
    });
  });

  it("connection: saving in the shell sends trimmed values and empties the key", async () => {
    const shell = { ...signedIn, settings_set: { value: { baseUrl: "https://new.example", hasToken: true } } };
    await withPage("/connection?fixture=demo", { shell }, async ({ page }) => {
      const address = page.getByLabel("Адрес");
      await eventually(() => address.inputValue(), baseUrl, "stored address");
      await address.fill("  https://new.example  ");
      await page.getByLabel("Ключ доступа").fill(`  ${key}  `);
      await page.getByRole("button", { name: "Сохранить и проверить" }).click();
      await page.getByText("Сервер на связи, ключ принят").waitFor();
      assert.equal(await page.getByLabel("Ключ доступа").inputValue(), "");
      const sets = (await shellCalls(page)).filter((c) => c.cmd === "settings_set");
      assert.deepEqual(
        sets.map((c) => c.args),
        [{ baseUrl: "https://new.example", token: key }],
      );
      await page.getByRole("button", { name: "Сохранить и проверить" }).click();
      await eventually(
        async () => (await shellCalls(page)).filter((c) => c.cmd === "settings_set").map((c) => c.args.token),
        [key, null],
        "an empty key is sent as null",
      );
    });
  });

  it("connection: the installation report follows only a save with a key; a refusal keeps the address", async () => {
    const status = { status: "ok", database_ready: true, checked_at: "2026-12-16T09:05:00Z", disk: null, memory: { used_percent: 90 } };
    const me = { name: "Владелец", role: "owner", key_id: 1, legacy: false };
    const shell = {
      ...signedIn,
      api_request: { value: { status: 200, body: JSON.stringify({ ...status, ...me }) } },
      settings_set: [
        { value: { baseUrl, hasToken: true } },
        { value: { baseUrl, hasToken: true } },
        { error: "Адрес должен начинаться с https://" },
      ],
      install_ping: { value: null },
    };
    await withPage("/connection?fixture=off", { shell }, async ({ page }) => {
      const pings = async () => (await shellCalls(page)).filter((c) => c.cmd === "install_ping").length;
      const save = page.getByRole("button", { name: "Сохранить и проверить" });
      await page.locator("[data-slot=usage-row][data-warn]").getByText("занято 90%").waitFor();
      const before = await pings();
      await save.click();
      await page.getByText("Сервер на связи, ключ принят").waitFor();
      assert.equal(await pings(), before);
      await page.getByLabel("Ключ доступа").fill(key);
      await save.click();
      await eventually(pings, before + 1, "a report after a save with a key");
      await page.getByLabel("Адрес").fill("http://plain.example");
      await save.click();
      await page.getByText("Адрес должен начинаться с https://").waitFor();
      assert.equal(await page.getByLabel("Адрес").inputValue(), "http://plain.example");
    });
  });

  it("connection offline: «Диск и память» shows the failure, and its «Повторить» reads «Минутку…» in place", async () => {
    await withPage("/connection?fixture=offline", {}, async ({ page, url }) => {
      const stepUntil = await withFrozenClock(page, url("/connection?fixture=offline"));
      const usage = page.locator("[data-slot=card]").filter({ has: page.getByRole("heading", { name: "Диск и память" }) });
      await stepUntil(async () => (await usage.getByText("Нет связи с сервером").count()) === 1, "the card's failure");
      assert.equal(await page.locator("[data-slot=connection-status]").innerText(), "Нет связи");
      await usage.getByRole("button", { name: "Повторить" }).click();
      // The query cache tells the page on a zero timeout: let it pass, far short of the answer.
      await page.clock.runFor(20);
      const busy = usage.getByRole("button", { name: "Минутку…" });
      await busy.waitFor();
      assert.equal(await busy.isDisabled(), true);
      for (let step = 0; step < 5; step++) {
        assert.equal(await usage.getByText("Нет связи с сервером").count(), 1, "the failure stays");
        assert.equal(await usage.locator("[aria-busy=true]").count(), 0, "no placeholders");
        assert.equal(await page.locator("[data-slot=connection-status]").count(), 1, "the header keeps its line");
        await page.clock.runFor(200);
      }
      await stepUntil(async () => (await usage.getByRole("button", { name: "Повторить" }).count()) === 1, "the retry settled");
    });
  });

  it("connection: each usage row's list holds only its term and value", async () => {
    await withPage("/connection?fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=usage-row] dd").first().waitFor();
      const children = await page.locator("dl").evaluateAll((lists) => lists.map((dl) => [...dl.children].map((c) => c.tagName)));
      assert.deepEqual(children, [
        ["DT", "DD"],
        ["DT", "DD"],
      ]);
    });
  });

  it("access offline: the key list's «Повторить» reads «Минутку…» while it runs, with no placeholders", async () => {
    await withPage("/access?fixture=offline", {}, async ({ page, url }) => {
      const stepUntil = await withFrozenClock(page, url("/access?fixture=offline"));
      const keys = page.locator("[data-slot=card]").filter({ has: page.getByRole("heading", { name: "Ключи доступа" }) });
      await stepUntil(async () => (await keys.getByRole("button", { name: "Повторить" }).count()) === 1, "the list's failure");
      await keys.getByRole("button", { name: "Повторить" }).click();
      // The query cache tells the page on a zero timeout: let it pass, far short of the answer.
      await page.clock.runFor(20);
      const busy = keys.getByRole("button", { name: "Минутку…" });
      await busy.waitFor();
      assert.equal(await busy.isDisabled(), true);
      for (let step = 0; step < 5; step++) {
        assert.equal(await keys.getByText("Нет связи с сервером").count(), 1, "the failure stays");
        assert.equal(await keys.locator("[aria-busy=true]").count(), 0, "no placeholders");
        await page.clock.runFor(200);
      }
      await stepUntil(async () => (await keys.getByRole("button", { name: "Повторить" }).count()) === 1, "the retry settled");
    });
  });

  it("access: lists the keys, issues one for a name typed with extra blanks and forgets it", async () => {
    await withPage("/access?fixture=demo", {}, async ({ page }) => {
      const table = page.getByRole("table", { name: "Ключи доступа" });
      await table.waitFor();
      assert.equal(await table.getByRole("button", { name: /^Отключить ключ «/ }).count(), 2);
      assert.equal(await table.getByText("Действует", { exact: true }).count(), 3);
      assert.equal(await table.locator("tbody tr[data-key-id]").last().getByText("Отключён").count(), 1);

      await page.getByRole("button", { name: "Выдать ключ" }).first().click();
      const field = page.getByLabel("Кому");
      await eventually(() => page.evaluate(() => document.activeElement?.id), "issue-key-name", "the field has the focus");
      await field.fill("  Анна   Петрова  ");
      await field.press("Enter");
      const issued = page.getByRole("dialog", { name: "Ключ для «Анна Петрова»" });
      const shownKey = await issued.getByRole("textbox", { name: "Ключ доступа" }).innerText();
      assert.match(shownKey, /^akv_[A-Za-z0-9]{46}$/);
      await issued.getByRole("button", { name: "Готово" }).click();
      assert.equal(await page.getByText(shownKey).count(), 0);
      await table.getByRole("button", { name: "Отключить ключ «Анна Петрова»" }).waitFor();
    });
  });

  it("access: a member sees only who can", async () => {
    await withPage("/access?fixture=demo&demo-me=member", {}, async ({ page }) => {
      await page.getByText("Доступы видит только владелец").waitFor();
      await page.getByText("Ключи выдаёт и отключает владелец приложения.").waitFor();
      assert.equal(await page.getByRole("table").count(), 0);
    });
  });

  it("access: a member's page never asks for the key list", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      /** @type {string[]} */
      const asked = [];
      await standIn(context, origin, (address) => {
        const path = address.pathname.replace(/^\/v1/, "");
        asked.push(path);
        return path === "/me" ? { name: "Участник", role: "member", key_id: 2, legacy: false } : null;
      });
      await page.goto(url(`/access?fixture=off&api=${encodeURIComponent(origin)}`));
      await page.getByText("Доступы видит только владелец").waitFor();
      assert.ok(asked.includes("/me"), asked.join(", "));
      assert.deepEqual(
        asked.filter((p) => p.startsWith("/access-keys")),
        [],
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
