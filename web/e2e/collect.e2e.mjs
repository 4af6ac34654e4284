// @ts-check
// The places collection on demo data: the robot dashboard, the targets and a target's districts.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { standIn } from "./bench.mjs";
import { firstLoad, manyCities, newTargetServer, robotCaption, robotStatus, sourceTexts } from "./collectPage.mjs";
import { key } from "./session.mjs";
import { typeKeys } from "./typing.mjs";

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

  // Thousands of cities once froze the tab while the dialog opened; each wait below is a guard
  // against such a hang, far longer than the page needs.
  it("picks a city far down a list of thousands by keyboard, and filters it as typed", async () => {
    const cities = manyCities(5000);
    const promptly = { timeout: 15_000 };
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      await standIn(context, origin, newTargetServer(cities));
      await page.goto(url(`/collect?fixture=off&api=${encodeURIComponent(origin)}`));
      const add = page.getByRole("button", { name: "Добавить сбор" });
      await add.waitFor(firstLoad);
      await add.click();
      const dialog = page.getByRole("dialog", { name: "Новый сбор" });
      const field = dialog.getByRole("combobox", { name: "Город" });
      await dialog.locator("#new-target-city:not([disabled])").waitFor(promptly);
      assert.equal(await field.innerText(), "Выберите город");

      const list = page.getByRole("listbox", { name: "Город" });
      const filter = page.getByRole("combobox", { name: "Найти по названию" });
      /** The option the filter field points the reader at. */
      const announced = async () => {
        const id = await filter.getAttribute("aria-activedescendant");
        return id ? page.locator(`[id="${id}"]`).innerText() : null;
      };

      // The most rows drawn at once while the list opens: a list not yet placed must not
      // draw them all for a moment either.
      await page.evaluate(() => {
        const watch = { most: 0 };
        new MutationObserver(() => {
          watch.most = Math.max(watch.most, document.querySelectorAll("[role=option]").length);
        }).observe(document.body, { childList: true, subtree: true });
        Object.assign(window, { watch });
      });
      const mostDrawn = () => page.evaluate(() => /** @type {{ watch: { most: number } }} */ (/** @type {unknown} */ (window)).watch.most);

      // Down the whole list and back up a few rows; Enter takes the city.
      await field.focus();
      await page.keyboard.press("ArrowDown");
      await list.getByRole("option").first().waitFor(promptly);
      assert.equal(await announced(), cities[0]?.name);
      const drawn = await mostDrawn();
      assert.ok(drawn > 0 && drawn < 100, `only the rows in view are drawn, not ${drawn}`);
      await page.keyboard.press("End");
      await eventually(announced, cities[4999]?.name, "the last city", promptly.timeout);
      for (let step = 0; step < 3; step++) await page.keyboard.press("ArrowUp");
      await eventually(announced, cities[4996]?.name, "three cities up", promptly.timeout);
      await page.keyboard.press("Enter");
      await list.waitFor({ state: "detached", ...promptly });
      assert.equal(await field.innerText(), cities[4996]?.name);
      assert.equal(await field.evaluate((element) => element === document.activeElement), true, "the keyboard is back on the field");
      // The only business type is taken at once, so the pair can be added.
      assert.equal(await dialog.getByRole("button", { name: "Добавить" }).isDisabled(), false);

      // A letter on the field opens the list filtered by it; the chosen city stays until another is taken.
      await page.keyboard.press("Shift+KeyZ");
      await eventually(() => filter.inputValue(), "Z", "the letter typed on the field", promptly.timeout);
      await list.getByText("Ничего не нашлось").waitFor(promptly);
      await filter.fill("");
      await filter.pressSequentially("жуков-42");
      const named = cities.map((city) => city.name).filter((name) => name.startsWith("Жуков-42"));
      assert.equal(named.length, 12);
      await eventually(() => list.getByRole("option").allInnerTexts(), named, "the cities named so", promptly.timeout);
      await page.keyboard.press("ArrowDown");
      await eventually(announced, "Жуков-4214", "the second match", promptly.timeout);
      await page.keyboard.press("Escape");
      await list.waitFor({ state: "detached", ...promptly });
      await dialog.waitFor();
      assert.equal(await field.innerText(), cities[4996]?.name, "Escape leaves the choice as it was");
      await field.focus();
      await page.keyboard.press("Enter");
      await eventually(() => filter.evaluate((element) => element === document.activeElement), true, "the filter has the keyboard");
      await filter.pressSequentially("жуков-4214");
      await eventually(announced, "Жуков-4214", "the one match", promptly.timeout);
      await page.keyboard.press("Enter");
      await list.waitFor({ state: "detached", ...promptly });
      assert.equal(await field.innerText(), "Жуков-4214");
    });
  });

  it("keeps every key typed on the closed city field, however fast or slow the keys come", async () => {
    // Real names the filter must find, among a long list that takes the popover a while to draw.
    const named = [
      { code: "korolev", name: "Королёв" },
      { code: "orel", name: "Орёл" },
      { code: "korkino", name: "Коркино" },
      { code: "moscow", name: "Москва" },
    ];
    const cities = [...manyCities(1100), ...named];
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      await standIn(context, origin, newTargetServer(cities));
      await page.goto(url(`/collect?fixture=off&api=${encodeURIComponent(origin)}`));
      const add = page.getByRole("button", { name: "Добавить сбор" });
      await add.waitFor(firstLoad);
      await add.click();
      const dialog = page.getByRole("dialog", { name: "Новый сбор" });
      const field = dialog.getByRole("combobox", { name: "Город" });
      await dialog.locator("#new-target-city:not([disabled])").waitFor({ timeout: 15_000 });
      const list = page.getByRole("listbox", { name: "Город" });
      const filter = page.getByRole("combobox", { name: "Найти по названию" });
      for (const delay of [40, 150, 250]) {
        for (const { text, city } of [
          { text: "Кор", city: "Королёв" },
          { text: "Орёл", city: "Орёл" },
        ]) {
          const what = `"${text}" at ${delay} ms a key`;
          await field.focus();
          await typeKeys(page, text, delay);
          await eventually(() => filter.inputValue(), text, `the filter holds ${what}`);
          await eventually(() => list.getByRole("option").first().innerText(), city, `the city found by ${what}`);
          await page.keyboard.press("Enter");
          await list.waitFor({ state: "detached" });
          assert.equal(await field.innerText(), city, `Enter takes the city found by ${what}`);
        }
      }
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
}
