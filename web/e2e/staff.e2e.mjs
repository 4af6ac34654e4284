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
}
