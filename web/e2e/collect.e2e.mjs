// @ts-check
// The places collection on demo data: the robot dashboard, a target's
// districts and places, the place card and the workbook saved from the page.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { it } from "node:test";
import { inflateRawSync } from "node:zlib";
import { eventually, shellCalls, viewport, withPage } from "./harness.mjs";

const signedIn = {
  settings_get: { value: { baseUrl: "https://control.tesmara.invalid/", hasToken: true } },
  updates_pending: { value: null },
};

// The demo world is built on a page's first request; on a loaded machine
// that can take a while, so the first wait of each page is long.
const firstLoad = { timeout: 90_000 };

/** @param {import("playwright-core").Page} page */
const robotStatus = (page) => page.locator("[data-slot=robot-status]").innerText();
/** @param {import("playwright-core").Page} page */
const robotCaption = (page) => page.locator("[data-slot=robot-caption]").innerText();
/** @param {import("playwright-core").Page} page */
const sourceTexts = (page) =>
  page
    .locator("[data-slot=source]")
    .evaluateAll((items) => items.map((item) => /** @type {HTMLElement} */ (item).innerText.replace(/\s+/g, " ").trim()));

/**
 * What the page asked for the places list, newest last.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<Record<string, unknown>[]>}
 */
const placesQueries = (page) =>
  page.evaluate(() => (window.__fixtureQueries ?? []).filter((call) => call.path === "/places").map((call) => call.query ?? {}));

/** @param {import("playwright-core").Page} page */
const rowTitles = (page) =>
  page.locator("[data-slot=place-row] td:nth-child(2) button").evaluateAll((buttons) => buttons.map((b) => b.textContent));

/** @param {import("playwright-core").Page} page */
const toolbar = (page) => page.getByRole("toolbar", { name: "Выбранные места" });

/**
 * The entries of a stored ZIP: name, method and text, read through the central directory.
 * @param {Buffer} file
 */
function zipEntries(file) {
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

export function collectTests() {
  it("shows the robot, spend and sources on the dashboard and switches the robot off and on", async () => {
    await withPage("/collect?fixture=demo", {}, async ({ page }) => {
      await eventually(() => robotStatus(page), "Работает", "robot label", firstLoad.timeout);
      const robotCard = page.locator("[data-slot=dashboard-card]", { hasText: "Робот" });
      assert.match(await robotCard.innerText(), /236 из 400\s+мест сегодня/);
      const spend = await page.locator("[data-slot=dashboard-card]", { hasText: "Расходы" }).innerText();
      for (const text of ["из $2", "из $50", "из $5"]) assert.ok(spend.includes(text), `spend shows ${text}`);
      const sources = await sourceTexts(page);
      assert.deepEqual(
        sources.map((s) => s.split(" · ")[0]),
        ["Яндекс Карты", "2ГИС", "Сайты", "ЕГРЮЛ", "Нейросети"],
      );
      await page.getByRole("button", { name: "Остановить" }).click();
      await eventually(() => robotStatus(page), "Выключен", "robot off");
      await page.getByRole("button", { name: "Работать постоянно" }).click();
      await eventually(() => robotStatus(page), "Работает", "robot on again");
    });
  });

  // The demo's source errors last an hour, so late in the evening they end tomorrow.
  it("says why the robot waits: day quota, money, and a source's errors with its time", async () => {
    await withPage("/collect?fixture=limit", {}, async ({ page }) => {
      await eventually(() => robotStatus(page), "Ждёт", "limit label", firstLoad.timeout);
      await eventually(() => robotCaption(page), "Дневной лимит мест исчерпан — продолжу завтра", "limit caption", firstLoad.timeout);
    });
    await withPage("/collect?fixture=problem", {}, async ({ page }) => {
      await eventually(() => robotCaption(page), "Кончились деньги на нейросети", "problem caption", firstLoad.timeout);
      assert.ok((await sourceTexts(page)).includes("Нейросети · нет денег"));
    });
    await withPage("/collect?fixture=demo&demo-collect=errors", {}, async ({ page }) => {
      await eventually(() => robotStatus(page), "Ждёт", "errors label", firstLoad.timeout);
      await eventually(
        async () => /^Яндекс Карты не разбираются — продолжу (завтра )?в \d\d:\d\d$/.test(await robotCaption(page)),
        true,
        "errors caption",
        firstLoad.timeout,
      );
      const yandex = (await sourceTexts(page))[0] ?? "";
      assert.match(yandex, /^Яндекс Карты · ошибки до (завтра )?\d\d:\d\d$/);
    });
  });

  it("shows the empty states of the dashboard and the detail and leads back to the collections", async () => {
    await withPage("/collect?fixture=offline", {}, async ({ page }) => {
      await page.getByText("Нет связи с сервером").waitFor(firstLoad);
      await page.getByRole("button", { name: "Повторить" }).waitFor();
    });
    await withPage("/collect/detail?id=abc&fixture=demo", {}, async ({ page, url }) => {
      await page.getByText("Сбор не выбран").waitFor(firstLoad);
      for (const id of ["0", "-1", "1.5"]) {
        await page.goto(url(`/collect/detail?id=${id}&fixture=demo`), firstLoad);
        await page.getByText("Сбор не выбран").waitFor();
      }
      await page.goto(url("/collect/detail?id=999&fixture=demo"), firstLoad);
      await page.getByText("Такого сбора нет").waitFor(firstLoad);
      await page.getByRole("link", { name: "К сборам" }).click();
      await page.waitForURL(/\/collect(\?|$)/);
      await eventually(() => robotStatus(page), "Работает", "back on the dashboard", firstLoad.timeout);
    });
  });

  it("pauses a target in place and asks before resuming it", async () => {
    await withPage("/collect?fixture=demo", {}, async ({ page }) => {
      const row = page.locator("[data-slot=target-row]", { hasText: "Частные детские сады · Москва" });
      await row.waitFor(firstLoad);
      await row.getByRole("button", { name: "Пауза" }).click();
      await row.getByRole("button", { name: "Продолжить" }).waitFor();
      assert.match(page.url(), /\/collect\?/, "the row did not open");
      await row.getByRole("button", { name: "Продолжить" }).click();
      const dialog = page.getByRole("dialog");
      assert.equal(await dialog.getByRole("heading").innerText(), "Продолжить «Частные детские сады · Москва»?");
      await dialog.getByText("Робот снова начнёт тратить дневной лимит мест и деньги на нейросети.").waitFor();
      await dialog.getByRole("button", { name: "Не сейчас" }).click();
      await dialog.waitFor({ state: "detached" });
      assert.equal(await row.locator("[data-slot=status-badge]").innerText(), "Пауза");
      await row.getByRole("button", { name: "Продолжить" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Продолжить" }).click();
      await row.getByRole("button", { name: "Пауза" }).waitFor();
      await row.click({ position: { x: 600, y: 20 } });
      await page.waitForURL(/\/collect\/detail\?id=2/);
    });
  });

  it("knows an existing city and type in the add dialog and opens that target", async () => {
    await withPage("/collect?fixture=demo", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Добавить сбор" }).click(firstLoad);
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("combobox", { name: "Город" }).click();
      await page.getByRole("option", { name: "Москва" }).click();
      await dialog.getByRole("combobox", { name: "Вид бизнеса" }).click();
      await page.getByRole("option", { name: "Частные школы" }).click();
      await dialog.getByText("Такой сбор уже есть").waitFor();
      assert.equal(await dialog.getByRole("button", { name: "Добавить" }).isDisabled(), true);
      await dialog.getByRole("button", { name: "Открыть" }).click();
      await page.waitForURL(/\/collect\/detail\?id=1/);
      await page.getByRole("heading", { name: /Частные школы · Москва/ }).waitFor();
    });
  });

  it("gives focus back to what opened a dialog or the place card when Escape closes it", async () => {
    /** @param {import("playwright-core").Locator} opener */
    const focused = (opener) => opener.evaluate((element) => element === document.activeElement);
    /**
     * @param {import("playwright-core").Page} page
     * @param {import("playwright-core").Locator} opener
     * @param {import("playwright-core").Locator} overlay
     * @param {string} what
     */
    const openAndEscape = async (page, opener, overlay, what) => {
      await opener.focus();
      await page.keyboard.press("Enter");
      await overlay.waitFor();
      await page.keyboard.press("Escape");
      await overlay.waitFor({ state: "detached" });
      await eventually(() => focused(opener), true, `focus back on ${what}`);
    };
    await withPage("/collect?fixture=demo", {}, async ({ page }) => {
      const add = page.getByRole("button", { name: "Добавить сбор" });
      await add.waitFor(firstLoad);
      await openAndEscape(page, add, page.getByRole("dialog", { name: "Новый сбор" }), "«Добавить сбор»");
      const compare = page.getByRole("button", { name: "Сравнение моделей" });
      await openAndEscape(page, compare, page.getByRole("dialog", { name: "Сравнение моделей" }), "«Сравнение моделей»");
      const row = page.locator("[data-slot=target-row]", { hasText: "Частные детские сады · Москва" });
      await row.getByRole("button", { name: "Пауза" }).click();
      const resume = row.getByRole("button", { name: "Продолжить" });
      await openAndEscape(page, resume, page.getByRole("dialog"), "«Продолжить»");
    });
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      const title = page.locator("[data-slot=place-row] td:nth-child(2) button").first();
      await title.waitFor(firstLoad);
      await openAndEscape(page, title, page.locator("[data-slot=side-drawer]"), "the place's title");
    });
  });

  it("orders Moscow's okrugs, shortens district names and narrows the list to a district", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=okrug-row]").first().waitFor(firstLoad);
      const okrugs = await page.locator("[data-slot=okrug-short]").allInnerTexts();
      assert.deepEqual(okrugs, ["ЦАО", "САО", "СВАО", "ВАО", "ЮВАО", "ЮАО", "ЮЗАО", "ЗАО", "СЗАО", "ЗелАО"]);
      assert.equal(await page.locator("[data-slot=unassigned-row] td").first().innerText(), "Без района");
      await page.getByRole("button", { name: /^ЦАО/ }).click();
      const districts = await page.locator("[data-slot=district-row] button").allInnerTexts();
      assert.deepEqual(districts, ["Арбат", "Басманный", "Замоскворечье", "Пресненский", "Тверской", "Хамовники"]);
      await page.getByRole("button", { name: "Хамовники", exact: true }).click();
      await eventually(() => page.locator("#places-title").innerText(), "Места · Хамовники", "places title");
      await page.getByRole("button", { name: "Все районы" }).click();
      await eventually(() => page.locator("#places-title").innerText(), "Места · все районы", "all districts");
    });
  });

  it("offers phone kinds only with the tab found and empties the selection on a tab change", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=place-row]").first().waitFor(firstLoad);
      const tabs = page.getByRole("group", { name: "Телефон директора" });
      const kinds = page.getByRole("group", { name: "Вид номера" });
      await tabs.getByRole("button", { name: /^С телефоном/ }).click();
      assert.deepEqual(
        (await kinds.getByRole("button").allInnerTexts()).map((t) => t.replace(/\s*[\d\u00a0]+$/, "")),
        ["Любой", "Мобильный", "Городской"],
      );
      await kinds.getByRole("button", { name: /^Мобильный/ }).click();
      await eventually(async () => (await placesQueries(page)).at(-1)?.phone_kind, "mobile", "kind asked for");
      await page.locator("[data-slot=place-row]").first().locator("button[role=checkbox]").click();
      await toolbar(page).waitFor();
      await tabs.getByRole("button", { name: /^Не нашли/ }).click();
      await kinds.waitFor({ state: "detached" });
      await toolbar(page).waitFor({ state: "detached" });
      await eventually(async () => (await placesQueries(page)).at(-1)?.phone, "missing", "missing asked for");
      const last = (await placesQueries(page)).at(-1) ?? {};
      assert.ok(!("phone_kind" in last) || last.phone_kind === null || last.phone_kind === undefined, "no phone_kind sent");
    });
  });

  it("chooses rows, all shown, all by the filter, and clears them by Escape and by Снять", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=place-row]").first().waitFor(firstLoad);
      await page.locator("[data-slot=place-row]").first().locator("button[role=checkbox]").click();
      await eventually(() => toolbar(page).locator("[data-slot=selection-count]").innerText(), "Выбрано 1", "one chosen");
      await page.locator("body").press("Escape");
      await toolbar(page).waitFor({ state: "detached" });
      await page.getByRole("checkbox", { name: "Выбрать все показанные" }).click();
      await eventually(() => toolbar(page).locator("[data-slot=selection-count]").innerText(), "Выбрано 50 из 640", "all shown");
      await toolbar(page).getByRole("button", { name: "Все 640" }).click();
      await eventually(() => toolbar(page).locator("[data-slot=selection-count]").innerText(), "Все по фильтру 640", "whole");
      await toolbar(page)
        .getByRole("button", { name: /^Снять/ })
        .click();
      await toolbar(page).waitFor({ state: "detached" });
      await page.getByRole("button", { name: "Показать ещё" }).click();
      await eventually(() => page.locator("[data-slot=places-shown]").innerText(), "Показано 100 из 640", "second page");
    });
  });

  it("saves the chosen rows as a workbook in shown order, downloaded by the browser", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      const rows = page.locator("[data-slot=place-row]");
      await rows.first().waitFor(firstLoad);
      const [first, second] = (await rowTitles(page)).slice(0, 2);
      await rows.nth(1).locator("button[role=checkbox]").click();
      await rows.nth(0).locator("button[role=checkbox]").click();
      const download = page.waitForEvent("download");
      await toolbar(page).getByRole("button", { name: "Выгрузить" }).click();
      const file = await download;
      const today = await page.evaluate(() => {
        const d = new Date();
        return `${String(d.getDate()).padStart(2, "0")}.${String(d.getMonth() + 1).padStart(2, "0")}.${d.getFullYear()}`;
      });
      assert.equal(file.suggestedFilename(), `Гео сбор — Частные школы — Москва — 2 места — ${today}.xlsx`);
      const toast = page.locator("[data-slot=toast]", { hasText: "Файл скачан" });
      await toast.waitFor();
      assert.equal(await toast.locator("[data-slot=toast-description]").innerText(), "2 места");
      assert.equal(await toast.locator("[data-slot=toast-action]").count(), 0);

      const path = await file.path();
      const entries = zipEntries(await readFile(path));
      assert.deepEqual(
        entries.map((e) => [e.name, e.method]),
        [
          ["[Content_Types].xml", 0],
          ["_rels/.rels", 0],
          ["xl/workbook.xml", 0],
          ["xl/_rels/workbook.xml.rels", 0],
          ["xl/styles.xml", 0],
          ["xl/worksheets/sheet1.xml", 0],
        ],
      );
      const sheet = entries[5]?.text ?? "";
      assert.ok(sheet.includes('<autoFilter ref="A1:G3"/>'));
      const names = [...sheet.matchAll(/<c r="A(\d+)" t="inlineStr"[^>]*><is><t xml:space="preserve">([^<]*)<\/t>/g)].map((m) => [
        m[1],
        m[2],
      ]);
      const escape = (/** @type {string} */ text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
      assert.deepEqual(names, [
        ["1", "Название"],
        ["2", escape(first ?? "")],
        ["3", escape(second ?? "")],
      ]);
    });
  });

  it("inside the shell saves the workbook into Downloads and can show it in its folder", async () => {
    const saved = "/home/anna/Downloads/Гео сбор — Частные школы — Москва — 1 место.xlsx";
    const shell = { ...signedIn, export_save_local: { value: saved }, reveal_file: { value: null } };
    await withPage("/collect/detail?id=1&fixture=demo", { shell }, async ({ page }) => {
      const rows = page.locator("[data-slot=place-row]");
      await rows.first().waitFor(firstLoad);
      await rows.nth(0).locator("button[role=checkbox]").click();
      await toolbar(page).getByRole("button", { name: "Выгрузить" }).click();
      const toast = page.locator("[data-slot=toast]", { hasText: "Файл в «Загрузках»" });
      await toast.waitFor();
      assert.equal(await toast.locator("[data-slot=toast-description]").innerText(), "1 место");
      await toast.getByRole("button", { name: "Показать в папке" }).click();
      await eventually(
        async () => (await shellCalls(page)).filter((c) => c.cmd === "reveal_file").map((c) => c.args),
        [{ path: saved }],
        "reveal",
      );
      const call = (await shellCalls(page)).find((c) => c.cmd === "export_save_local");
      assert.match(String(call?.args.fileName), /^Гео сбор — Частные школы — Москва — 1 место — \d\d\.\d\d\.\d{4}\.xlsx$/);
    });
  });

  it("opens a place card from its row and moves a BotHub lookup on by itself", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      const rows = page.locator("[data-slot=place-row]");
      await rows.first().waitFor(firstLoad);
      let started = false;
      for (let i = 0; i < 12 && !started; i++) {
        await rows.nth(i).locator("td").nth(4).click();
        const drawer = page.locator("[data-slot=side-drawer]");
        await drawer.locator("[data-slot=enrichment-block], [data-slot=site-button]").first().waitFor();
        const button = drawer.getByRole("button", { name: "Найти в BotHub" });
        await drawer
          .locator("[data-slot=enrich-method]")
          .first()
          .waitFor()
          .catch(() => {});
        if ((await button.count()) > 0) {
          await button.click();
          started = true;
          const state = drawer.locator("[data-slot=enrich-method][data-state] [data-slot=enrich-state]").first();
          await eventually(async () => /^(Нашёл|Ничего не нашёл)/.test(await state.innerText()), true, "lookup finished", 20_000);
        } else {
          await drawer.getByRole("button", { name: "Закрыть" }).first().click();
          await drawer.waitFor({ state: "detached" });
        }
      }
      assert.ok(started, "some place offered a BotHub lookup");
    });
  });

  it("reaches the selection toolbar with one Tab from a ticked row and leaves it beside that row", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      const rows = page.locator("[data-slot=place-row]");
      await rows.first().waitFor(firstLoad);
      const title = (await rowTitles(page))[2] ?? "";
      const focused = () =>
        page.evaluate(() => {
          const el = document.activeElement;
          return {
            inBar: Boolean(el?.closest("[role=toolbar]")),
            label: el?.getAttribute("aria-label") ?? null,
            text: el?.textContent ?? "",
          };
        });
      await rows.nth(2).locator("button[role=checkbox]").focus();
      await page.keyboard.press("Space");
      await toolbar(page).waitFor();
      await page.keyboard.press("Tab");
      assert.deepEqual(await focused(), { inBar: true, label: null, text: "В BotHub" });
      await page.keyboard.press("Shift+Tab");
      assert.equal((await focused()).label, `Убрать «${title}» из выбора`);
      // Through the bar and out: the next stop is the same row's title.
      await page.keyboard.press("Tab");
      let steps = 0;
      while ((await focused()).inBar && steps++ < 8) await page.keyboard.press("Tab");
      assert.deepEqual(await focused(), { inBar: false, label: null, text: title });
      // Clearing from the bar by keyboard brings focus back to the row.
      await page.keyboard.press("Shift+Tab");
      await page.keyboard.press("Tab");
      assert.equal((await focused()).text, "В BotHub");
      steps = 0;
      while (!(await focused()).text.startsWith("Снять") && steps++ < 8) await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await toolbar(page).waitFor({ state: "detached" });
      assert.equal((await focused()).label, `Выбрать «${title}»`);
    });
  });

  it("opens the place card in the kit's sheet, quotes its legal name and keeps the glass toolbar usable beside it", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      const rows = page.locator("[data-slot=place-row]");
      await rows.first().waitFor(firstLoad);
      await rows.nth(0).locator("button[role=checkbox]").click();
      const bar = page.locator("[data-slot=places-selection-toolbar]");
      await bar.waitFor();
      const drawer = page.locator("[data-slot=side-drawer]");
      const legal = drawer.locator("section", { has: page.getByRole("heading", { name: "Юрлицо" }) });
      let opened = false;
      for (let i = 1; i < 12 && !opened; i++) {
        await rows.nth(i).locator("td").nth(4).click();
        await drawer.locator("[data-slot=enrichment-block], [data-slot=site-button]").first().waitFor();
        if ((await legal.count()) > 0) opened = true;
        else {
          await drawer.getByRole("button", { name: "Закрыть" }).first().click();
          await drawer.waitFor({ state: "detached" });
        }
      }
      assert.ok(opened, "some place has its legal entity");
      assert.match(await legal.locator("p").first().innerText(), /^ООО «[^"«»]+»/);

      const sheet = await drawer.boundingBox();
      assert.ok(sheet && sheet.width <= 416, `sheet ${sheet?.width ?? "missing"} px wide`);
      assert.equal(Math.round(viewport.width - sheet.x - sheet.width), 8);
      const look = await bar.evaluate((el) => {
        const style = getComputedStyle(el);
        return { blur: style.backdropFilter, ground: style.backgroundColor };
      });
      assert.match(look.blur, /blur\(40px\)/);
      assert.match(look.ground, /^rgba\(.*, 0\.\d+\)$/, "a see-through ground");
      await eventually(
        async () => {
          const box = await bar.boundingBox();
          return Boolean(box && box.x >= 0 && box.x + box.width <= sheet.x);
        },
        true,
        "toolbar clear of the sheet",
      );
      // The sheet is modal, so the bar is out of the accessibility tree; it still takes the click.
      await bar.locator("button", { hasText: "Снять" }).click();
      await bar.waitFor({ state: "detached" });
      assert.equal(await drawer.isVisible(), true, "the card stays open");
    });
  });

  it("keeps an empty slot of a link button's size where a row has no 2ГИС", async () => {
    await withPage("/collect/detail?id=1&fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=place-row]").first().waitFor(firstLoad);
      const cells = await page.locator("[data-slot=place-links]").evaluateAll((links) =>
        links.map((cell) =>
          Array.from(cell.children).map((child) => {
            const box = child.getBoundingClientRect();
            return { empty: child.matches("[data-slot=place-link-slot]"), x: Math.round(box.x), width: box.width, height: box.height };
          }),
        ),
      );
      assert.ok(
        cells.some((links) => links[2]?.empty),
        "a row without 2ГИС",
      );
      assert.ok(
        cells.some((links) => links[2] && !links[2].empty),
        "a row with 2ГИС",
      );
      const first = cells[0] ?? [];
      for (const links of cells) {
        assert.equal(links.length, 4);
        assert.deepEqual(
          links.map(({ x, width, height }) => ({ x, width, height })),
          first.map(({ x }) => ({ x, width: 24, height: 24 })),
        );
      }
      const cell = await page
        .locator("[data-slot=place-row] td")
        .last()
        .evaluate((td) => td.scrollWidth <= td.clientWidth);
      assert.ok(cell, "the links fit their column");
    });
  });
}
