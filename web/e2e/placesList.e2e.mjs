// @ts-check
// A target's places on demo data: choosing rows, the workbook saved from the page and the
// place card.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { it } from "node:test";
import { eventually, shellCalls, viewport, withPage } from "./harness.mjs";
import { firstLoad, placesQueries, rowTitles, toolbar, zipEntries } from "./collectPage.mjs";
import { signedIn } from "./session.mjs";

export function placesListTests() {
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

      // The sheet slides in: it is measured once at rest, in whole pixels.
      await eventually(
        async () => {
          const box = await drawer.boundingBox();
          return Boolean(box && Math.round(box.width) <= 416 && Math.round(viewport.width - box.x - box.width) === 8);
        },
        true,
        "the sheet at most 416 px wide, 8 px from the window's right edge",
      );
      const sheet = await drawer.boundingBox();
      assert.ok(sheet);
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
