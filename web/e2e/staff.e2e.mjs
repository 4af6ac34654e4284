// @ts-check
// The staff pages and the birthdays on the demo server: the callers console,
// a caller's page, the archive, the give-pack and add-caller dialogs.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";

/** @param {import("playwright-core").Page} page */
const callerRows = (page) => page.locator("[data-slot=caller-row]");

/** @param {import("playwright-core").Locator} locator */
const text = async (locator) => (await locator.innerText()).replace(/\s+/g, " ").trim();

const accessKey = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";

/**
 * A small staff world on a stand-in server: every request answered from `world`, a path in
 * `failing` with 503, anything else with 404.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} origin
 * @param {Set<string>} failing
 */
async function staffStandIn(context, origin, failing) {
  const now = new Date().toISOString();
  const caller = {
    id: 5,
    name: "Вера Ланская",
    username: "vera_demo",
    tg_name: null,
    state: "active",
    bound: true,
    online: true,
    last_seen_at: now,
    paused_by: null,
    pause_reason: null,
    max_touches: 20,
    open_alerts: 1,
    today: { calls: 4, touches: 3, talks: 1 },
    queue: { total: 30, due_now: 2 },
  };
  /** @type {Record<string, unknown>} */
  const world = {
    "/me": { name: "Владелец", role: "owner", key_id: 1, legacy: false },
    "/staff/overview": {
      totals: {
        callers_on_line: 1,
        callers_active: 1,
        calls_today: 4,
        talks_today: 1,
        leads_in_work: 30,
        leads_in_pool: 12,
        archive_due: 3,
      },
      open_alerts: 1,
      bot: { state: "online", username: "tes_bot", link: "https://t.me/tes_bot", last_poll_ok_at: now },
      admins: [],
      unknown_attempts: [],
    },
    "/staff/callers": { items: [caller] },
    "/staff/alerts": {
      items: [
        {
          id: 7,
          caller_id: 5,
          caller_name: "Вера Ланская",
          caller_username: "vera_demo",
          rule: "fast_statuses",
          title: "fast_statuses",
          details: { statuses: 9 },
          severity: "warning",
          auto_paused: false,
          created_at: now,
          resolution: null,
          resolved_by: null,
          resolved_at: null,
        },
      ],
    },
    "/staff/packs": {
      items: [
        {
          id: 3,
          name: "Стоматологии · Москва",
          caller_id: null,
          caller_name: null,
          lead_count: 12,
          fresh: 12,
          retry: 0,
          talked: 0,
          archived: 0,
          due_now: 0,
          reason: null,
          created_at: now,
          assigned_at: null,
        },
      ],
    },
  };
  await context.route(`${origin}/v1/**`, (route) => {
    const path = new URL(route.request().url()).pathname.replace(/^\/v1/, "");
    const status = failing.has(path) ? 503 : path in world ? 200 : 404;
    const body = status === 200 ? world[path] : { detail: status === 503 ? "unavailable" : "Not Found" };
    return route.fulfill({ status, contentType: "application/json", body: JSON.stringify(body) });
  });
}

/**
 * Whether the element's box shows all it holds: nothing wider than the box, nothing cut.
 * @param {import("playwright-core").Locator} locator
 */
const fits = (locator) => locator.evaluate((el) => el.scrollWidth <= el.clientWidth);

// A hang guard, not a speed test: a page that hangs never answers a script at all.
const answerWithin = 10_000;
// Thousands of rows are made, sent and checked on a machine running other tests.
const slowLists = 90_000;
// A name as long as a record's text may be drawn, without a place to break it.
const longName = "Щ".repeat(4000);
const manyRows = 3000;

/**
 * Fails when the page takes longer than `answerWithin` to run a script.
 * @param {import("playwright-core").Page} page
 * @param {string} when
 */
async function answersPromptly(page, when) {
  /** @type {ReturnType<typeof setTimeout> | undefined} */
  let timer;
  /** @type {Promise<string>} */
  const hung = new Promise((resolve) => {
    timer = setTimeout(() => resolve("hung"), answerWithin);
  });
  const answer = await Promise.race([page.evaluate(() => "answered"), hung]);
  clearTimeout(timer);
  assert.equal(answer, "answered", `the page did not answer a script within ${answerWithin} ms ${when}`);
}

/**
 * Waits, checking all along that the page answers, until every selector matches.
 * @param {import("playwright-core").Page} page
 * @param {string[]} selectors
 */
async function drawnPromptly(page, selectors) {
  const until = Date.now() + slowLists;
  for (;;) {
    await answersPromptly(page, `while waiting for ${selectors.join(", ")}`);
    const drawn = await page.evaluate((all) => all.every((selector) => document.querySelector(selector)), selectors);
    if (drawn) return;
    assert.ok(Date.now() < until, `${selectors.join(", ")} never drawn`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

/**
 * How far the window and the page area scroll sideways (0 when they do not).
 * @param {import("playwright-core").Page} page
 */
const sideways = (page) =>
  page.evaluate(() =>
    [document.scrollingElement, document.querySelector("[data-slot=page-scroll]")].map((box) =>
      box ? Math.max(0, box.scrollWidth - box.clientWidth) : -1,
    ),
  );

/**
 * Answers a staff world of `manyRows` callers, alerts, pool packs and archive clients, the first
 * of each with a name of 4000 characters, and that first caller's page.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} origin
 */
async function longListsStandIn(context, origin) {
  const now = new Date().toISOString();
  const name = (/** @type {number} */ i, /** @type {string} */ text) => (i === 0 ? longName : `${text} ${i}`);
  /** @param {number} i */
  const caller = (i) => ({
    id: 1000 + i,
    name: name(i, "Сотрудник"),
    username: i === 0 ? null : `caller_${i}`,
    tg_name: i === 0 ? longName : null,
    state: i % 5 === 4 ? "paused" : "active",
    bound: true,
    online: i % 2 === 0,
    last_seen_at: now,
    paused_by: null,
    pause_reason: null,
    max_touches: 20,
    open_alerts: i % 3 === 0 ? 1 : 0,
    today: { calls: 4, touches: 3, talks: 1 },
    queue: { total: 30, due_now: 2 },
  });
  /** @param {number} i */
  const alert = (i) => ({
    id: 7000 + i,
    caller_id: 1000 + i,
    caller_name: name(i, "Сотрудник"),
    caller_username: i === 0 ? longName : `caller_${i}`,
    rule: "fast_statuses",
    title: "fast_statuses",
    details: { statuses: 9 },
    severity: "warning",
    auto_paused: false,
    created_at: now,
    resolution: i === 1 ? "ok" : null,
    resolved_by: i === 1 ? longName : null,
    resolved_at: i === 1 ? now : null,
  });
  /** @param {number} i */
  const pack = (i) => ({
    id: 3000 + i,
    name: name(i, "Стоматологии · Москва"),
    caller_id: null,
    caller_name: i === 0 ? longName : null,
    lead_count: 12,
    fresh: 12,
    retry: 0,
    talked: 0,
    archived: 0,
    due_now: 0,
    reason: i === 0 ? longName : null,
    created_at: now,
    assigned_at: null,
  });
  /** @param {number} i */
  const lead = (i) => ({
    lead_id: 50000 + i,
    person_name: name(i, "Клиент"),
    company: i === 0 ? longName : `ООО «Компания ${i}»`,
    phone: `+7999${String(1000000 + i).slice(-7)}`,
    phone_kind: "director_mobile",
    reason: "no_answer",
    marks: "xxo",
    note: i === 0 ? longName : null,
    archived_at: now,
    caller_name: i === 0 ? longName : "Вера Ланская",
    due: true,
    revisit_at: null,
  });
  const rows = (/** @type {(i: number) => unknown} */ row) => ({ items: Array.from({ length: manyRows }, (_, i) => row(i)) });
  const stats = {
    period: "today",
    calls: 4,
    revealed: 4,
    busy: 1,
    rejected: 1,
    talks: 1,
    not_target: 0,
    not_exists: 0,
    exhausted: 0,
    skips: 0,
    possible_talks: 0,
    avg_interval_s: 60,
    active_minutes: 30,
    first_at: now,
    last_at: now,
    days: [],
  };
  const touch = {
    id: 1,
    at: now,
    person_name: longName,
    company: longName,
    phone: "+79991112233",
    phone_kind: "director_mobile",
    outcome: "talk",
    marks: "xo",
    max_touches: 20,
    time_on_number_s: 90,
    possible_talk: false,
    comment: longName,
  };
  /** @type {Record<string, unknown>} */
  const world = {
    "/me": { name: "Владелец", role: "owner", key_id: 1, legacy: false },
    "/staff/overview": {
      totals: {
        callers_on_line: 1,
        callers_active: manyRows,
        calls_today: 4,
        talks_today: 1,
        leads_in_work: 30,
        leads_in_pool: 12 * manyRows,
        archive_due: manyRows,
      },
      open_alerts: manyRows,
      bot: { state: "online", username: "tes_bot", link: "https://t.me/tes_bot", last_poll_ok_at: now },
      admins: [],
      unknown_attempts: [{ username: null, name: longName, at: now }],
    },
    "/staff/callers": rows(caller),
    "/staff/alerts": rows(alert),
    "/staff/packs": rows(pack),
    "/staff/archive": {
      ...rows(lead),
      next_cursor: null,
      counts: { no_answer: manyRows, not_target: 0, not_exists: 0, closed: 0, due: manyRows },
    },
    "/staff/callers/1000": { caller: caller(0), stats, packs: [pack(0), pack(1)], alerts: [alert(0), alert(1)] },
    "/staff/callers/1000/touches": { items: [touch], next_cursor: null },
  };
  await context.route(`${origin}/v1/**`, (route) => {
    const path = new URL(route.request().url()).pathname.replace(/^\/v1/, "");
    const found = path in world;
    return route.fulfill({
      status: found ? 200 : 404,
      contentType: "application/json",
      body: JSON.stringify(found ? world[path] : { detail: "Not Found" }),
    });
  });
}

/**
 * Presses Tab until the focus is on an element matching `selector`, at most `most` times, and
 * answers the index of the list row holding it.
 * @param {import("playwright-core").Page} page
 * @param {string} selector
 */
async function tabTo(page, selector, most = 4) {
  for (let i = 0; i < most; i++) {
    await page.keyboard.press("Tab");
    const index = await page.evaluate((wanted) => {
      const focused = document.activeElement;
      return focused?.matches(wanted) ? Number(focused.closest("[data-index]")?.getAttribute("data-index")) : null;
    }, selector);
    if (index !== null) return index;
  }
  return null;
}

export function staffTests() {
  it("lists the four callers, the invited one without a start, and opens its page", async () => {
    await withPage("/staff?fixture=demo", {}, async ({ page }) => {
      await eventually(() => callerRows(page).count(), 4, "caller rows");
      const invited = callerRows(page).filter({ hasText: "Старт не нажат" });
      assert.equal(await invited.count(), 1);
      assert.equal(await text(invited.locator("td").nth(2)), "—");
      const onLine = page.locator("[data-slot=stat-cell]").filter({ hasText: "На линии" });
      assert.match(await text(onLine), /из 2/);
      await eventually(() => page.getByRole("button", { name: /^Выдать «/ }).count(), 1, "pool give buttons");
      await invited.locator("td").nth(1).click();
      await page.waitForURL(/\/staff\/detail\?id=\d+$/);
      await page.getByRole("button", { name: "Новое приглашение" }).waitFor();
    });
  });

  it("finds who holds a number without taking the focus, and Escape empties the field", async () => {
    await withPage("/staff?fixture=demo", {}, async ({ page }) => {
      const field = page.getByRole("textbox", { name: "Найти номер клиента" });
      await field.fill("8 (999) 111-22-33");
      const popover = page.locator("[data-slot=phone-search]");
      await popover.getByText("+7 999 111-22-33").waitFor();
      await popover.getByText("Номер ни у кого не в работе и не в архиве.").waitFor();
      assert.equal(await field.evaluate((input) => input === document.activeElement), true);
      await field.fill("8 999");
      await eventually(() => popover.count(), 0, "no popover for a partial number");
      await field.press("Escape");
      assert.equal(await field.inputValue(), "");
    });
  });

  it("adds a caller: hints, the touches range and the invitation", async () => {
    await withPage("/staff?fixture=demo", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Добавить сотрудника" }).first().click();
      const dialog = page.getByRole("dialog");
      const name = dialog.getByRole("textbox", { name: /@имя или ссылка/ });
      await name.fill("ab");
      await dialog.getByRole("button", { name: "Добавить" }).click();
      await dialog.getByText(/^Не похоже на @имя: латиница, цифры и «_», от 4 до 32 знаков — или ссылка t\.me\/имя$/).waitFor();
      await name.fill("https://t.me/New_Caller_77");
      await dialog.getByText("Бот узнает сотрудника по @new_caller_77").waitFor();
      const touches = dialog.getByRole("spinbutton", { name: "Касаний до архива" });
      await touches.fill("41");
      await dialog.getByText("От 5 до 40").waitFor();
      assert.equal(await dialog.getByRole("button", { name: "Добавить" }).isDisabled(), true);
      await touches.fill("20");
      await dialog.getByRole("button", { name: "Добавить" }).click();
      await dialog.getByText("Приглашение готово").waitFor();
      await dialog.getByRole("button", { name: "Готово" }).click();
      await page.getByRole("button", { name: "Добавить @kirill_tarnor_demo в сотрудники" }).click();
      assert.equal(
        await page
          .getByRole("dialog")
          .getByRole("textbox", { name: /@имя или ссылка/ })
          .inputValue(),
        "@kirill_tarnor_demo",
      );
    });
  });

  it("gives from the console: the source tabs, the pool and two receivers", async () => {
    await withPage("/staff?fixture=demo", {}, async ({ page }) => {
      await eventually(() => callerRows(page).count(), 4, "caller rows");
      await page.getByRole("button", { name: "Выдать базу", exact: true }).click();
      const dialog = page.getByRole("dialog");
      const tabs = dialog.getByRole("radiogroup", { name: "Откуда" }).getByRole("radio");
      await tabs.first().waitFor();
      assert.deepEqual(await tabs.allInnerTexts(), ["Гео сбор", "Базы", "Реестр", "Пул"]);
      await dialog.getByText("Никого не выбрали — база уйдёт в общий пул, выдадите позже").waitFor();
      await dialog.getByRole("button", { name: /^В общий пул \d/ }).waitFor();
      const chips = dialog.getByRole("group", { name: "Кому" }).getByRole("checkbox");
      await chips.nth(0).click();
      await chips.nth(1).click();
      await dialog.getByText("Поровну между выбранными — у каждого и мобильные, и городские").waitFor();
      await dialog.getByRole("button", { name: /^Выдать \d/ }).waitFor();
    });
  });

  it("tells the caller pages apart: a bad id, an unknown caller, a paused one", async () => {
    await withPage("/staff/detail?id=abc&fixture=demo", {}, async ({ page, url }) => {
      for (const id of ["abc", "0", "1.5"]) {
        await page.goto(url(`/staff/detail?id=${id}&fixture=demo`));
        await page.getByText("Сотрудник не выбран").waitFor();
      }
      await page.goto(url("/staff/detail?id=999&fixture=demo"));
      await page.getByText("Такого сотрудника нет").waitFor();
      await page.goto(url("/staff/detail?id=13&fixture=demo"));
      await page.getByRole("button", { name: "Снять паузу" }).waitFor();
      await page.getByText(/^Автопауза: .+\. Пока пауза, бот не выдаёт номера\.$/).waitFor();
    });
  });

  it("blocks a caller with two packs and says what went back to the pool", async () => {
    await withPage("/staff/detail?id=10&fixture=demo", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Ещё", exact: true }).click();
      await page.getByRole("menuitem", { name: "Заблокировать" }).click();
      await page.getByRole("dialog").getByRole("button", { name: "Заблокировать" }).click();
      await page.getByText(/В общий пул вернулись 2 базы — \d+ клиент(а|ов)?\.$/).waitFor();
      await page.getByRole("button", { name: "Разблокировать" }).waitFor();
      assert.equal(await page.getByRole("button", { name: "Выдать базу" }).count(), 0);
    });
  });

  it("starts the archive's due filter only for due=1 and returns one client to work", async () => {
    await withPage("/staff/archive?fixture=demo&due=2", {}, async ({ page, url }) => {
      const due = page.getByRole("button", { name: /^Можно вернуть/ });
      await page.locator("[data-slot=archive-row]").first().waitFor();
      assert.equal(await due.getAttribute("aria-pressed"), "false");
      await page.goto(url("/staff/archive?fixture=demo&due=1"));
      await page.locator("[data-slot=archive-row]").first().waitFor();
      assert.equal(await due.getAttribute("aria-pressed"), "true");
      const rows = page.locator("[data-slot=archive-row]");
      const returnCells = await rows.locator("td:last-child").allInnerTexts();
      assert.ok(returnCells.length > 0 && returnCells.every((cell) => cell.trim() === "можно вернуть"), "every row is due");

      const bar = page.locator("[data-slot=selection-bar]");
      await rows.nth(0).click();
      await bar.waitFor();
      await page.getByRole("radio", { name: /^Не целевой/ }).click();
      await bar.waitFor({ state: "detached" });
      await rows.nth(0).click();
      await bar.waitFor();
      await page.keyboard.press("Escape");
      await bar.waitFor({ state: "detached" });

      await rows.nth(0).click();
      await page.getByRole("button", { name: "Вернуть в работу" }).click();
      const dialog = page.getByRole("dialog");
      await dialog.getByText("Архив · 1 клиент").waitFor();
      const give = dialog.getByRole("button", { name: "В общий пул 1" });
      await eventually(() => give.isEnabled(), true, "the give button");
      await give.click();
      await eventually(() => text(dialog.locator("p").filter({ hasText: /^Выдано/ })), "Выдано 1 номер", "the result");
      await page.getByText("Клиенты вернулись в работу").waitFor();
      await dialog.getByRole("button", { name: "Готово" }).click();
      await bar.waitFor({ state: "detached" });
    });
  });

  it("shows the server's day to a computer west of UTC", async () => {
    await withPage("/birthdays?fixture=demo&demo-birthdays=leap", { timezoneId: "America/Los_Angeles" }, async ({ page }) => {
      await page.getByRole("heading", { name: "Сегодня, 28 февраля · по Москве" }).waitFor();
      await page.getByText("день рождения 29 февраля").waitFor();
      const days = page.locator("[data-slot=birthday-day] h3");
      await days.first().waitFor();
      const labels = (await days.allInnerTexts()).map((label) => label.split("\n")[0]?.trim());
      assert.equal(labels[0], "Завтра");
      assert.ok(labels.includes("вт 2 марта"), `day labels: ${labels.join(", ")}`);
    });
  });

  it("says when nobody has a birthday", async () => {
    await withPage("/birthdays?fixture=demo&demo-birthdays=none", {}, async ({ page }) => {
      await page.getByText("Сегодня дней рождения нет").waitFor();
      await page.getByText("На неделе дней рождения нет").waitFor();
    });
  });

  it("names the offline bot, the empty staff and hides the owner's settings from a member", async () => {
    await withPage("/staff?fixture=demo&demo-staff=offline", {}, async ({ page, url }) => {
      await page.getByText(/^Бот @\w+: не на связи\. Telegram не отвечает с .+\. Нажатия сотрудников ждут/).waitFor();
      await page.getByRole("button", { name: "Настроить" }).waitFor();
      await page.goto(url("/staff?fixture=demo&demo-staff=empty"));
      await page.getByText("Сотрудников пока нет").waitFor();
      assert.equal(await page.locator("[data-slot=stat-cells]").count(), 0);
      await page.goto(url("/staff?fixture=demo&demo-me=member"));
      await eventually(() => callerRows(page).count(), 4, "caller rows");
      await page.locator("[data-slot=bot-card]").getByText("Админы — получают предупреждения").waitFor();
      assert.equal(await page.getByRole("button", { name: "Настроить" }).count(), 0);
    });
  });

  it("fails each console card alone: alerts, callers and pool", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": accessKey } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      /** @type {Set<string>} */
      const failing = new Set();
      await staffStandIn(context, origin, failing);
      const cards = {
        "/staff/alerts": page.getByRole("status").filter({ hasText: "Предупреждения не загрузились" }),
        "/staff/callers": page.locator("[data-slot=callers-card]"),
        "/staff/packs": page.locator("[data-slot=pool-card]"),
      };
      const drawn = {
        "/staff/alerts": page.getByText("ставит статусы, не дожидаясь звонка"),
        "/staff/callers": page.locator("[data-slot=caller-row]"),
        "/staff/packs": page.getByRole("button", { name: "Выдать «Стоматологии · Москва»" }),
      };
      for (const path of Object.keys(cards)) {
        failing.clear();
        failing.add(path);
        await page.goto(url(`/staff?fixture=off&api=${encodeURIComponent(origin)}`));
        const failed = cards[/** @type {keyof typeof cards} */ (path)];
        await failed
          .getByText(/ответил ошибкой/i)
          .first()
          .waitFor();
        await failed.getByRole("button", { name: "Повторить" }).waitFor();
        for (const [other, shown] of Object.entries(drawn)) if (other !== path) await shown.first().waitFor();
        await page.locator("[data-slot=bot-card]").getByText("@tes_bot").waitFor();
        await page
          .locator("[data-slot=archive-card]")
          .getByText(/можно вернуть в работу/)
          .waitFor();
      }
    });
  });

  it("fits the touches table, the archive's caller names and the figures at 1440 and 1024 px", async () => {
    await withPage("/staff/detail?id=10&fixture=demo", {}, async ({ page, url }) => {
      for (const width of [1440, 1024]) {
        await page.setViewportSize({ width, height: 900 });
        await page.goto(url("/staff/detail?id=10&fixture=demo"));
        const table = page.getByRole("table", { name: "Касания" });
        await table.locator("tbody tr[data-slot=table-row]").first().waitFor();
        const box = table.locator("xpath=..");
        await eventually(() => fits(box), true, `the touches table fits its card at ${width} px`);
        const badgeInside = () =>
          box.evaluate((container) => {
            const right = container.getBoundingClientRect().right;
            const badges = [...container.querySelectorAll("[data-slot=badge]")].filter((b) => b.textContent === "возможно, был разговор");
            return badges.length > 0 && badges.every((b) => b.getBoundingClientRect().right <= right + 0.5);
          });
        await eventually(badgeInside, true, `every «возможно, был разговор» badge shows whole at ${width} px`);

        await page.goto(url("/staff/archive?fixture=demo"));
        await page.locator("[data-slot=archive-row]").first().waitFor();
        const names = page.locator("[data-slot=archive-row] td:nth-child(6) div");
        for (const name of await names.all()) assert.ok(await fits(name), `a caller name is cut at ${width} px`);

        await page.goto(url("/staff?fixture=demo"));
        await eventually(() => callerRows(page).count(), 4, "caller rows");
        const cut = () =>
          page
            .locator("[data-slot=stat-cell] span")
            .evaluateAll((spans) => spans.filter((span) => span.scrollWidth > span.clientWidth).map((span) => span.textContent));
        await eventually(cut, [], `figures cut at ${width} px`);
        const indent = await page
          .locator("[data-slot=callers-card]")
          .evaluate(
            (card) =>
              /** @type {HTMLElement} */ (card.querySelector("h2")).getBoundingClientRect().left - card.getBoundingClientRect().left,
          );
        assert.equal(Math.round(indent), 16);
      }
    });
  });

  it("shows the administrators' whole instruction", async () => {
    await withPage("/staff?fixture=demo", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Настроить" }).click();
      const dialog = page.getByRole("dialog", { name: "Админы бота" });
      const hint = dialog.getByText(/^пусть напишет @\w+ — иначе предупреждения не дойдут$/);
      await hint.waitFor();
      assert.ok(await fits(hint), "the instruction is cut");
      const [hintBox, dialogBox] = [await hint.boundingBox(), await dialog.boundingBox()];
      assert.ok(hintBox && dialogBox && hintBox.x + hintBox.width <= dialogBox.x + dialogBox.width, "the instruction leaves the dialog");
    });
  });

  it("chooses from the caller's «Ещё» menu by keyboard", async () => {
    await withPage("/staff/detail?id=10&fixture=demo", {}, async ({ page }) => {
      const more = page.getByRole("button", { name: "Ещё", exact: true });
      await more.focus();
      await page.keyboard.press("ArrowDown");
      const items = page.getByRole("menuitem");
      await eventually(() => items.first().evaluate((item) => item === document.activeElement), true, "the first entry has the focus");
      await page.keyboard.press("ArrowDown");
      await eventually(() => items.last().evaluate((item) => item === document.activeElement), true, "the second entry has the focus");
      await page.keyboard.press("Enter");
      await page.getByRole("dialog").getByText("Заблокировать сотрудника?").waitFor();
    });
  });

  it("names the way to copy by hand when the clipboard is refused", async () => {
    await withPage("/staff?fixture=demo", {}, async ({ page, context, url }) => {
      // No clipboard permission, and the page's copy command refused as well.
      await context.grantPermissions([]);
      await context.addInitScript(() => {
        Document.prototype.execCommand = () => false;
      });
      await page.goto(url("/staff?fixture=demo"));
      await page.getByRole("button", { name: "Добавить сотрудника" }).first().click();
      const dialog = page.getByRole("dialog");
      await dialog.getByRole("textbox", { name: /@имя или ссылка/ }).fill("copy_refused_77");
      await dialog.getByRole("button", { name: "Добавить" }).click();
      await dialog.getByText("Приглашение готово").waitFor();
      await dialog.getByRole("button", { name: "Скопировать ссылку" }).click();
      await dialog.getByRole("button", { name: "Не скопировалось" }).waitFor();
      await page.getByRole("tooltip", { name: "Выделите ссылку и нажмите Ctrl+C" }).waitFor();
      await dialog.getByRole("button", { name: "Скопировать ссылку" }).waitFor();

      await page.goto(url("/access?fixture=demo"));
      await page.getByRole("button", { name: "Выдать ключ" }).first().click();
      await page.getByLabel("Кому").fill("Анна Петрова");
      await page.getByLabel("Кому").press("Enter");
      const issued = page.getByRole("dialog", { name: "Ключ для «Анна Петрова»" });
      // By keyboard this time: the hint comes with the failure too.
      await issued.getByRole("button", { name: "Скопировать ключ" }).focus();
      await page.keyboard.press("Enter");
      await issued.getByRole("button", { name: "Не скопировалось" }).waitFor();
      await page.getByRole("tooltip", { name: "Выделите ключ и нажмите Ctrl+C" }).waitFor();
    });
  });
  it("draws thousands of callers, alerts and packs promptly, keeps 4000-character names in the page's width, and tabs row to row", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": accessKey } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      await longListsStandIn(context, origin);
      await page.goto(url(`/staff?fixture=off&api=${encodeURIComponent(origin)}`));
      await drawnPromptly(page, ["[data-slot=caller-row]", "[data-slot=alert-row]", "[data-slot=pool-card] [data-slot=pack-row]"]);
      await page.locator("[data-slot=bot-card]").getByText("Нажимали «Старт», но их нет среди сотрудников").waitFor();
      await eventually(() => sideways(page), [0, 0], "the window and the page area scroll sideways on /staff");
      for (const slot of ["caller-row", "alert-row", "pack-row"]) {
        const drawn = await page.locator(`[data-slot=${slot}]`).count();
        assert.ok(drawn > 0 && drawn < 200, `${drawn} of ${manyRows} ${slot}s drawn at once`);
      }

      // Tab goes from one caller's link to the next, past the rows first drawn.
      const links = "[data-slot=caller-row] a";
      await page.locator(links).first().focus();
      for (let row = 1; row <= 30; row++) {
        assert.equal(await tabTo(page, links, 1), row, `the focus after row ${row - 1}`);
      }
      await answersPromptly(page, "after tabbing through the callers");

      await page.goto(url(`/staff/detail?id=1000&fixture=off&api=${encodeURIComponent(origin)}`));
      await drawnPromptly(page, ["[data-slot=caller-packs] [data-slot=pack-row]", "[data-slot=caller-talks] li", "[data-slot=alert-row]"]);
      await page.getByRole("table", { name: "Касания" }).waitFor();
      await eventually(() => sideways(page), [0, 0], "the window and the page area scroll sideways on the caller's page");
    });
  });

  it("draws thousands of archived clients promptly, chooses every shown one at once, and tabs row to row", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": accessKey } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      await longListsStandIn(context, origin);
      await page.goto(url(`/staff/archive?fixture=off&api=${encodeURIComponent(origin)}`));
      await drawnPromptly(page, ["[data-slot=archive-row]"]);
      await eventually(() => sideways(page), [0, 0], "the window and the page area scroll sideways on /staff/archive");
      const rows = page.locator("[data-slot=archive-row]");
      assert.ok((await rows.count()) < 200, "every archived client drawn at once");

      await page.getByRole("checkbox", { name: "Выбрать все показанные" }).click();
      // The header box reads «Снять выбор» only once every loaded client is chosen.
      await page.getByRole("checkbox", { name: "Снять выбор" }).waitFor({ timeout: slowLists });
      await page.locator("[data-slot=selection-bar]").waitFor();
      await answersPromptly(page, "after choosing every shown client");
      assert.equal(await rows.count(), await page.locator("[data-slot=archive-row][data-selected]").count(), "a drawn row left unchosen");
      await page.getByRole("checkbox", { name: "Снять выбор" }).click();
      await page.locator("[data-slot=selection-bar]").waitFor({ state: "detached" });

      // Tab goes from one client's box to the next (past the number and the marks), beyond the rows first drawn.
      const boxes = "[data-slot=archive-row] button[role=checkbox]";
      await page.locator(boxes).first().focus();
      for (let row = 1; row <= 30; row++) {
        assert.equal(await tabTo(page, boxes), row, `the focus after row ${row - 1}`);
      }
      assert.equal(
        await page.evaluate(() => document.activeElement?.getAttribute("aria-label")),
        "Выбрать «Клиент 30»",
        "the focused box names its client",
      );
    });
  });
}
