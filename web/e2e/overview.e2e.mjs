// @ts-check
// The start page and the two lookup-method pages on the demo server and its switches.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, shellCalls, withPage } from "./harness.mjs";

const cardTitles = ["Духлес", "Найдено контактов", "Покрытие", "Итоги", "BotHub", "Конвейер", "Базы"];

/** @param {import("playwright-core").Page} page */
const cardHeadings = (page) =>
  page.evaluate(() => [...document.querySelectorAll("[data-slot=dashboard-card] h2")].map((h) => h.textContent.trim()));

/** @param {import("playwright-core").Page} page */
const pathOf = (page) => {
  const address = new URL(page.url());
  return address.pathname + address.search;
};

/** @param {import("playwright-core").Page} page @param {string} name */
const card = (page, name) => page.getByRole("link", { name, exact: true });

/** @param {import("playwright-core").Page} page */
const dukhlessPhase = (page) => card(page, "Духлес. Открыть Духлес").locator("[data-slot=card-status-line]").innerText();

/** @param {import("playwright-core").Page} page */
const journalTitles = (page) => page.locator("[data-slot=journal-entry] .text-label-sm").allInnerTexts();

/**
 * Opens `address` with the page's clock stopped, and answers a wait that moves page time a
 * quarter second before each look.
 * @param {import("playwright-core").Page} page @param {string} address
 */
export async function withFrozenClock(page, address) {
  // The page's clock runs from install until the pause lands; starting it a minute back keeps
  // the pause in its future however slowly a busy machine gets there.
  const pauseAt = Date.now() + 1000;
  await page.clock.install({ time: pauseAt - 60_000 });
  await page.clock.pauseAt(pauseAt);
  await page.goto(address);
  /** @param {() => Promise<boolean>} look @param {string} what */
  return (look, what) =>
    eventually(
      async () => {
        await page.clock.runFor(250);
        return look();
      },
      true,
      what,
      60_000,
    );
}

export function overviewTests() {
  it("start page: seven cards that open their pages by keyboard, buttons inside stay put", async () => {
    await withPage("/?fixture=demo", {}, async ({ page }) => {
      await card(page, "Найдено контактов. Открыть базы").locator("[data-slot=chart-axis]").waitFor();
      await eventually(async () => (await cardHeadings(page)).sort(), [...cardTitles].sort(), "card titles");

      const chart = page.getByRole("link", { name: "Открыть базы" }).filter({ has: page.locator("[data-slot=chart-axis]") });
      const axis = chart.locator("[data-slot=chart-axis] > span");
      const weekdays = (await axis.allInnerTexts()).map((t) => t.split("\n")[0]);
      assert.equal(weekdays.length, 7);
      assert.ok(
        weekdays.every((d) => ["Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"].includes(d ?? "")),
        weekdays.join(),
      );
      await chart.getByRole("button", { name: "Месяц" }).click();
      const dates = await axis.allInnerTexts();
      assert.equal(dates.length, 5);
      assert.ok(
        dates.every((d) => /^\d{1,2} [а-я]+$/.test(d)),
        dates.join(),
      );
      assert.equal(pathOf(page), "/?fixture=demo");
      // The chart's own week badge: neighbouring weeks differ in the demo world.
      await chart.getByRole("button", { name: "Неделя" }).click();
      await chart.locator("[data-slot=week-badge]").waitFor();
      // Hovering a day: a round dot on the line and a tooltip whose date begins with a capital.
      const area = await chart.locator("[data-slot=chart-plot]").boundingBox();
      assert.ok(area);
      await page.mouse.move(area.x + area.width * 0.5, area.y + area.height * 0.5);
      const dot = await chart.locator("[data-slot=chart-dot]").boundingBox();
      assert.ok(dot);
      assert.ok(Math.abs(dot.width - dot.height) < 0.5, `dot ${dot.width}×${dot.height}`);
      assert.match(await chart.getByRole("tooltip").locator("div").first().innerText(), /^[А-ЯЁ][а-яё]+, \d{1,2} [а-яё]+$/);
      await page.mouse.move(0, 0);

      // Every linked card's spoken name begins with the title it shows.
      const names = await page
        .locator("[data-slot=dashboard-card][role=link]")
        .evaluateAll((cards) =>
          cards.map((c) => ({ name: c.getAttribute("aria-label") ?? "", title: c.querySelector("h2")?.textContent ?? "?" })),
        );
      assert.equal(names.length, 6);
      for (const { name, title } of names) assert.ok(name.startsWith(`${title}. `), `${name} / ${title}`);

      await card(page, "Покрытие. Компании с телефоном в реестре").getByRole("button", { name: "Почта" }).click();
      assert.equal(pathOf(page), "/?fixture=demo");

      await card(page, "Духлес. Открыть Духлес").focus();
      await page.keyboard.press("Enter");
      await page.getByRole("heading", { name: "Духлес", level: 1 }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/dyxless");
      await page.goBack();
      await card(page, "Покрытие. Компании с телефоном в реестре").focus();
      await page.keyboard.press("Enter");
      await eventually(() => pathOf(page), "/registry?state=found", "the coverage card's route");
    });
  });

  it("start page: a stop shows «Остановлен» at once and for 20 s while the demo keeps running", async () => {
    await withPage("/?fixture=demo", {}, async ({ page }) => {
      await page.clock.install();
      await page.reload();
      await eventually(() => dukhlessPhase(page), "Работает", "the phase before");
      await card(page, "Духлес. Открыть Духлес").getByRole("button", { name: "Остановить Духлес" }).click();
      assert.equal(await dukhlessPhase(page), "Остановлен");
      await page.clock.fastForward(12_000);
      assert.equal(await dukhlessPhase(page), "Остановлен");
      await page.clock.fastForward(8_500);
      await eventually(() => dukhlessPhase(page), "Работает", "the phase after 20 s");
    });
  });

  it("start page with many BotHub launches: dots, per-launch pause and resume; the board's filter and links", async () => {
    await withPage("/?fixture=demo&demo-dash=bothub-many", {}, async ({ page }) => {
      const bothub = card(page, "BotHub. Открыть BotHub");
      const dots = bothub.getByRole("group", { name: "Запуски BotHub" }).getByRole("button");
      await eventually(() => dots.count(), 3, "three launches");
      const labels = await dots.evaluateAll((list) => list.map((b) => b.getAttribute("aria-label")));
      labels.forEach((label, i) => assert.match(label ?? "", new RegExp(`^Запуск ${i + 1} из 3: .+`)));
      assert.equal(await dots.nth(0).getAttribute("aria-pressed"), "false");
      await bothub.getByRole("button", { name: "Поставить на паузу" }).waitFor();
      await dots.filter({ hasText: "" }).nth(1).click();
      await bothub.getByRole("button", { name: "Продолжить запуск" }).waitFor();
      assert.equal(new URL(page.url()).pathname, "/");

      const board = page.locator("[data-slot=dashboard-card]").filter({ has: page.getByRole("heading", { name: "Конвейер" }) });
      const filter = board.getByRole("group", { name: "Метод" });
      assert.equal(await filter.getByRole("button", { name: "Все" }).getAttribute("aria-pressed"), "true");
      const pick = board.getByRole("link", { name: "Выбрать компании" });
      assert.equal(await pick.getAttribute("href"), "/registry");
      await filter.getByRole("button", { name: "Духлес" }).click();
      await eventually(() => pick.getAttribute("href"), "/registry?method=telegram", "Dukhless link");
      await filter.getByRole("button", { name: "BotHub" }).click();
      await eventually(() => pick.getAttribute("href"), "/registry?method=bothub", "BotHub link");
      // A job with a company opens its card, once the BotHub columns have replaced the old ones.
      await eventually(() => board.locator(".opacity-60").count(), 0, "the board's columns settled");
      const job = board.locator("[data-slot=pipeline-job] button").first();
      // Read the name and click in one step: the board may still be swapping columns after the filter change.
      const company = await job.evaluate((button) => {
        const name = button.querySelector(".line-clamp-2")?.textContent.trim() ?? "";
        /** @type {HTMLElement} */ (button).click();
        return name;
      });
      // The card's first answer builds the demo register, which is slow on a busy machine.
      await page.getByRole("dialog").getByText(company).first().waitFor({ timeout: 60_000 });
    });
  });

  it("a job in the board's dimmed columns opens its card while the chosen method's jobs load, and the card stays", async () => {
    await withPage("/?fixture=demo", {}, async ({ page, url }) => {
      // Page time moves only when the test moves it: the chosen method's answer waits on it.
      const stepUntil = await withFrozenClock(page, url("/?fixture=demo"));
      const board = page.locator("[data-slot=dashboard-card]").filter({ has: page.getByRole("heading", { name: "Конвейер" }) });
      const jobs = board.locator("[data-slot=pipeline-job] button");
      await stepUntil(async () => (await jobs.count()) > 0, "the board's jobs");
      await board.getByRole("group", { name: "Метод" }).getByRole("button", { name: "BotHub" }).click();
      assert.equal(await board.locator(".opacity-60").count(), 1, "the old columns dimmed");
      // A Dukhless job: the BotHub columns will not hold it.
      const job = jobs.filter({ hasText: "Духлес" }).first();
      const company = (await job.locator(".line-clamp-2").innerText()).trim();
      await job.click();
      const dialog = page.getByRole("dialog");
      await stepUntil(async () => (await dialog.getByText(company).count()) > 0, "the card of the clicked job");
      await stepUntil(async () => (await board.locator(".opacity-60").count()) === 0, "the BotHub columns");
      assert.equal(await jobs.filter({ hasText: company }).count(), 0, "the clicked job left the board");
      assert.ok((await dialog.getByText(company).count()) > 0, "the card still open");
    });
  });

  it("offline: one notice with «Повторить» and seven cards without data; the method page shows only its empty state", async () => {
    await withPage("/?fixture=offline", {}, async ({ page, url }) => {
      await page.getByText("Нет связи с сервером").waitFor();
      await page.getByRole("button", { name: "Повторить" }).waitFor();
      await eventually(() => page.getByText("Нет данных", { exact: true }).count(), 7, "cards without data");
      await page.goto(url("/dyxless?fixture=offline"));
      await page.getByText("Нет связи с сервером").waitFor();
      assert.equal(await page.locator("[data-slot=player-card], [data-slot=launches-card]").count(), 0);
      await page.getByRole("button", { name: "Повторить" }).waitFor();
    });
  });

  it("offline: «Повторить» reads «Минутку…» while the retry runs, and the failure stays in place", async () => {
    await withPage("/?fixture=offline", {}, async ({ page, url }) => {
      const stepUntil = await withFrozenClock(page, url("/?fixture=offline"));
      const notice = page.locator("[data-slot=inline-notice]").filter({ hasText: "Нет связи с сервером" });
      const noData = page.getByText("Нет данных", { exact: true });
      const placeholders = page.locator("[data-slot=dashboard-card][aria-busy=true]");
      await stepUntil(async () => (await noData.count()) === 7, "cards without data");
      await notice.getByRole("button", { name: "Повторить" }).click();
      const busy = notice.getByRole("button", { name: "Минутку…" });
      await busy.waitFor();
      assert.equal(await busy.isDisabled(), true);
      // The retry and the retries it brings take over a second of page time.
      for (let step = 0; step < 5; step++) {
        assert.equal(await notice.count(), 1, "the notice stays");
        assert.equal(await noData.count(), 7, "the cards stay without data");
        assert.equal(await placeholders.count(), 0, "no placeholders");
        await page.clock.runFor(200);
      }
      await stepUntil(async () => (await notice.getByRole("button", { name: "Повторить" }).count()) === 1, "the retry settled");
      assert.equal(await noData.count(), 7);

      await page.goto(url("/dyxless?fixture=offline"));
      await stepUntil(async () => (await page.getByRole("button", { name: "Повторить" }).count()) === 1, "the method page's failure");
      await page.getByRole("button", { name: "Повторить" }).click();
      const methodBusy = page.getByRole("button", { name: "Минутку…" });
      await methodBusy.waitFor();
      assert.equal(await methodBusy.isDisabled(), true);
      for (let step = 0; step < 5; step++) {
        assert.equal(await page.getByText("Нет связи с сервером").count(), 1, "the failure stays");
        assert.equal(await page.locator("[data-slot=player-card], [data-slot=launches-card]").count(), 0, "no placeholders");
        await page.clock.runFor(200);
      }
      await stepUntil(async () => (await page.getByRole("button", { name: "Повторить" }).count()) === 1, "the method page's retry settled");
    });
  });

  it("start page: a refused pause on the BotHub card says so as soon as its request fails", async () => {
    await withPage("/?fixture=demo&demo-dash=drop", {}, async ({ page, url }) => {
      const stepUntil = await withFrozenClock(page, url("/?fixture=demo&demo-dash=drop"));
      const bothub = card(page, "BotHub. Открыть BotHub");
      const pause = bothub.getByRole("button", { name: "Поставить на паузу" });
      await stepUntil(async () => (await pause.count()) === 1 && !(await pause.isDisabled()), "the running launch");
      // From 3 s after the first call every call fails; the card's data is still fresh.
      await page.clock.runFor(3_000);
      await pause.click();
      const failure = bothub.getByText("Не удалось поставить на паузу: нет связи с сервером");
      // The request itself takes the demo's 120 ms; the refetches it starts, with their retry,
      // would take over a second more.
      for (let ms = 0; ms < 500 && (await failure.count()) === 0; ms += 50) await page.clock.runFor(50);
      assert.equal(await failure.count(), 1, "the failure shown");
    });
  });

  it("start page «Базы»: as many rows as its list holds, again after the window grows", async () => {
    await withPage("/?fixture=demo", {}, async ({ page }) => {
      const bases = card(page, "Базы. Открыть базы");
      const fit = () =>
        bases.evaluate((element) => {
          const list = /** @type {HTMLElement} */ (element.querySelector("[data-slot=bases-list]"));
          const rows = /** @type {HTMLElement} */ (element.querySelector("[data-slot=bases-rows]"));
          const top = rows.getBoundingClientRect().top - list.getBoundingClientRect().top;
          return { shown: rows.children.length, fits: Math.max(2, Math.floor((list.clientHeight - top - 48) / 42)) };
        });
      await bases.locator("[data-slot=bases-rows] li").first().waitFor();
      await eventually(
        async () => {
          const { shown, fits } = await fit();
          return shown === fits;
        },
        true,
        "rows at 900 px",
      );
      const short = (await fit()).shown;
      await page.setViewportSize({ width: 1440, height: 1500 });
      await eventually(
        async () => {
          const { shown, fits } = await fit();
          return shown === fits && shown > short;
        },
        true,
        "more rows at 1500 px",
      );
    });
  });

  it("a dropped connection keeps the cards' data, dated, with the controls held", async () => {
    await withPage("/?fixture=demo&demo-dash=drop", {}, async ({ page, url }) => {
      // Page time moves only when the test moves it, so the first answers come before the drop at 3 s.
      const stepUntil = await withFrozenClock(page, url("/?fixture=demo&demo-dash=drop"));
      await stepUntil(
        async () => (await page.locator("[data-slot=card-status-line]").allInnerTexts()).includes("Работает"),
        "the first data",
      );
      await page.clock.runFor(18_000);
      await stepUntil(async () => /данные на \d\d:\d\d/.test(await page.locator("[data-slot=dukhless-status-line]").innerText()), "dated");
      assert.equal(await card(page, "Духлес. Открыть Духлес").getByRole("button", { name: "Остановить Духлес" }).isDisabled(), true);
      assert.equal(await card(page, "BotHub. Открыть BotHub").getByRole("button", { name: "Поставить на паузу" }).isDisabled(), true);
      assert.equal((await cardHeadings(page)).length, 7);
      assert.ok((await page.locator("[data-slot=pipeline-job]").count()) > 0, "the board keeps its jobs");
      assert.equal(await page.locator("[data-slot=chart-axis]").count(), 1);
      assert.equal(await card(page, "BotHub. Открыть BotHub").locator("[data-slot=bothub-flask]").count(), 1);
    });
  });

  it("Dukhless page: figures, stop and start, and the journal notes both", async () => {
    await withPage("/dyxless?fixture=demo", {}, async ({ page }) => {
      for (const label of ["в очереди", "в работе", "найдено сегодня"]) await page.getByText(label, { exact: true }).waitFor();
      // At 1440 px no launch or result text is cut off.
      await page.locator("[data-slot=launch-row]").first().waitFor({ timeout: 60_000 });
      await page.locator("[data-slot=method-results] li").first().waitFor({ timeout: 60_000 });
      const cut = await page
        .locator("[data-slot=launches-card], [data-slot=method-results]")
        .evaluateAll((cards) =>
          cards.flatMap((card) =>
            [...card.querySelectorAll("*")]
              .filter((e) => e.children.length === 0 && e.textContent.trim() && e.scrollWidth > e.clientWidth + 1)
              .map((e) => e.textContent),
          ),
        );
      assert.deepEqual(cut, []);
      const player = page.locator("[data-slot=player-card]");
      await player.getByRole("button", { name: "Остановить Духлес" }).click();
      await eventually(() => player.getByRole("status").innerText(), "Остановлен", "stopped");
      await player.getByRole("button", { name: "Запустить Духлес" }).click();
      await eventually(() => player.getByRole("status").innerText(), "Работает", "running again", 20_000);
      await eventually(
        async () => {
          const titles = await journalTitles(page);
          return titles.includes("Остановлен") && titles.includes("Запущен");
        },
        true,
        "the journal's phase entries",
      );
    });
  });

  it("an unclear delivery asks for review on the method page and the start page", async () => {
    await withPage("/dyxless?fixture=problem&demo-meth=reconcile", {}, async ({ page, url }) => {
      await page.locator("[data-slot=inline-notice]").getByText("Неясно, дошёл ли прошлый запрос").waitFor();
      assert.equal(await page.getByRole("link", { name: "Разобрать" }).getAttribute("href"), "/control?group=delivery_unknown");
      const player = page.locator("[data-slot=player-card]");
      await eventually(() => player.getByRole("status").innerText(), "Нужна помощь", "the phase");
      await player.getByRole("button", { name: "Запустить снова" }).waitFor();
      await page.goto(url("/?fixture=problem&demo-meth=reconcile"));
      const dukhless = card(page, "Духлес. Открыть Духлес");
      await dukhless.getByText("Неясно, дошёл ли прошлый запрос").waitFor();
      assert.equal(await dukhless.getByRole("link", { name: "Разобрать" }).getAttribute("href"), "/control?group=delivery_unknown");
      await dukhless.getByRole("button", { name: "Запустить снова" }).waitFor();
    });
  });

  it("BotHub page: topped-up credits, a method switched off, a fresh queue counted from its launch", async () => {
    await withPage("/bothub?fixture=demo&demo-bothub=topup", {}, async ({ page, url }) => {
      await page.getByText("Кредиты пополнены — BotHub продолжит в течение минуты").waitFor();
      await page.getByRole("button", { name: "Проверить снова" }).waitFor();
      await eventually(() => page.locator("[data-slot=player-card]").getByRole("status").innerText(), "Пауза", "the phase");
      await page.locator("[data-slot=credits]").getByText("500").first().waitFor();
      assert.match(await page.locator("[data-slot=credits]").innerText(), /500\s+кредитов/);

      await page.goto(url("/bothub?fixture=demo&demo-bothub=off"));
      await page.getByText("BotHub выключен на сервере").waitFor();
      const notice = page.locator("[data-slot=inline-notice]").filter({ hasText: "BotHub выключен на сервере" });
      assert.equal(await notice.getByRole("button").count(), 0);

      await page.goto(url("/bothub?fixture=demo&demo-bothub=fresh"));
      const queue = page.locator("[data-slot=player-card] .text-title-h5").first();
      await eventually(async () => (await queue.innerText()) !== "0" && (await queue.innerText()) !== "", true, "queue from the launch");
      assert.equal(await queue.innerText(), "1\u00a0240");
    });
  });

  it("BotHub page: pausing holds every active launch, then resumes", async () => {
    await withPage("/bothub?fixture=demo", {}, async ({ page }) => {
      const player = page.locator("[data-slot=player-card]");
      await player.getByRole("button", { name: "Поставить на паузу" }).click();
      await player.getByRole("button", { name: "Продолжить запуск" }).waitFor();
      await eventually(
        () => page.locator("[data-slot=launches-card]").getByRole("button", { name: "Продолжить" }).count(),
        1,
        "paused row",
      );
      await player.getByRole("button", { name: "Продолжить запуск" }).click();
      await player.getByRole("button", { name: "Поставить на паузу" }).waitFor();
    });
  });

  it("cancelling a Dukhless launch asks first; Escape keeps it, confirming moves it to the finished ones", async () => {
    await withPage("/dyxless?fixture=demo", {}, async ({ page }) => {
      const row = page.locator("[data-slot=launch-row][data-launch-id='5101']");
      // The first load of a busy machine may take a while.
      await row.waitFor({ timeout: 60_000 });
      await row.getByRole("button", { name: "Отменить запуск" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByText("Отменить «Стоматологии Москвы»?").waitFor();
      assert.equal(await dialog.getByText("Поиск не дойдёт до 408 руководителей. Вернуть нельзя.").count(), 1);
      await dialog.getByRole("button", { name: "Не отменять" }).waitFor();
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await row.waitFor();
      await row.getByRole("button", { name: "Отменить запуск" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Отменить запуск" }).click();
      await page.getByRole("dialog").waitFor({ state: "detached" });
      const finished = page.locator("[data-slot=finished-launches]");
      await page.getByRole("button", { name: /^Завершённые · / }).click();
      await finished.locator("[data-launch-id='5101']").waitFor();
      assert.match(await finished.locator("[data-launch-id='5101']").innerText(), /Отменён/);
    });
  });

  /** @param {import("./fakeBridge.mjs").Answer} openUrl */
  const shell = (openUrl) => ({
    settings_get: { value: { baseUrl: "https://control.tesmara.invalid/", hasToken: true } },
    updates_pending: { value: null },
    open_url: openUrl,
  });

  it("a subscription request opens the bot through the shell, then asks to subscribe", async () => {
    await withPage("/dyxless?fixture=problem&demo-meth=subscription", { shell: shell({ value: null }) }, async ({ page }) => {
      const banner = page.locator("[data-slot=inline-notice]").filter({ hasText: "Бот просит подписаться на канал" });
      await banner.getByRole("button", { name: "Открыть бота" }).click();
      const notice = page.locator("[data-slot=inline-notice]").filter({ hasText: "Подпишитесь" });
      await notice.getByRole("button", { name: "Запустить снова" }).waitFor();
      assert.equal(await notice.locator("div.min-w-0.break-words").innerText(), "Подпишитесь и нажмите в боте «Проверить подписку»");
      const opened = (await shellCalls(page)).filter((call) => call.cmd === "open_url");
      assert.deepEqual(opened, [{ cmd: "open_url", args: { url: "tg://resolve?domain=dyxless_bot" } }]);
    });
  });

  it("names the bot when the shell refuses its link, on the start page too", async () => {
    await withPage("/?fixture=problem&demo-meth=subscription", { shell: shell({ error: "refused" }) }, async ({ page }) => {
      const dukhless = card(page, "Духлес. Открыть Духлес");
      await dukhless.getByRole("button", { name: "Открыть бота" }).click();
      await dukhless.getByText("Подпишитесь и нажмите в боте «Проверить подписку» — @dyxless_bot").waitFor();
    });
  });
}
