// @ts-check
// The datasets list, a dataset and the import page against a server that fails: each load
// that fails without data shows its own Russian failure with «Повторить», keeps it in place
// while the retry runs, and shows the data once the server heals. Then the keyboard's place
// while a control turns busy or gives way to another.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, shellCalls, withPage } from "./harness.mjs";
import { apiQuery, demoGet, routeDemo, startDemoServer } from "./loopbackDemo.mjs";
import { signedIn } from "./session.mjs";

// Each case loads its page from a second server and waits out the query layer's own retry.
const slow = 45_000;
const badAnswer = "Сервер ответил непонятно — попробуйте ещё раз";

/**
 * @typedef {import("playwright-core").Page} Page
 * @typedef {{
 *   what: string,
 *   page: (dataset: number) => string,
 *   path: RegExp,
 *   method?: string,
 *   fault: "503" | "404" | "cut" | "empty object",
 *   failure: string,
 *   start?: (page: Page) => Promise<void>,
 *   retry: "held" | "export" | "none",
 *   failedView?: (page: Page) => Promise<void>,
 *   healed: (page: Page) => Promise<void>,
 * }} Case
 */

/** @param {Page} page */
const datasetRows = (page) => page.getByRole("table", { name: "Базы" }).locator("tbody tr").first().waitFor({ timeout: slow });

/** @param {Page} page */
const foundTotal = async (page) => {
  await eventually(async () => /\d/.test(await foundCell(page).innerText()), true, "the found total", slow);
};

/** @param {Page} page */
const foundCell = (page) => page.locator("[data-slot=stat-cell]").filter({ hasText: "Найдено" });

/** Without the overview its totals are unknown, not loading. @param {Page} page */
const totalsUnknown = async (page) => {
  assert.equal((await foundCell(page).innerText()).replace(/\s+/g, " ").trim(), "Найдено —");
  assert.equal(await page.locator("[data-slot=stat-cells] [aria-busy=true]").count(), 0, "no placeholders");
};

/** @param {Page} page */
const methodRows = (page) => page.locator("[data-card=methods] li[data-method]").first().waitFor({ timeout: slow });

/** @param {Page} page */
const companies = (page) => page.getByRole("grid", { name: "Компании базы" }).waitFor({ timeout: slow });

/** @param {Page} page */
const history = (page) => page.getByRole("table", { name: "История" }).waitFor({ timeout: slow });

/** @param {Page} page */
const exported = (page) => page.getByText(/^Файл готов: /).waitFor({ timeout: slow });

/** @param {Page} page */
const exportExcel = async (page) => {
  await page.getByRole("button", { name: "Выгрузить" }).click({ timeout: slow });
  await page.getByRole("menuitem", { name: "Excel" }).click();
};

/** @type {Case[]} */
const cases = [
  {
    what: "the list fails",
    page: () => "/bases",
    path: /^\/datasets$/,
    fault: "503",
    failure: "Базы не загрузились",
    retry: "held",
    healed: datasetRows,
  },
  {
    what: "the list comes cut",
    page: () => "/bases",
    path: /^\/datasets$/,
    fault: "cut",
    failure: "Базы не загрузились",
    retry: "held",
    healed: datasetRows,
  },
  {
    what: "the totals fail",
    page: () => "/bases",
    path: /^\/overview$/,
    fault: "503",
    failure: "Сервер ответил ошибкой",
    retry: "held",
    failedView: totalsUnknown,
    healed: foundTotal,
  },
  {
    what: "the totals are an empty object",
    page: () => "/bases",
    path: /^\/overview$/,
    fault: "empty object",
    failure: badAnswer,
    retry: "held",
    failedView: totalsUnknown,
    healed: foundTotal,
  },
  {
    what: "the dataset fails",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/datasets\/\d+$/,
    fault: "503",
    failure: "База не загрузилась",
    retry: "held",
    healed: (page) => page.getByRole("heading", { name: "Стоматологии Москвы", level: 1 }).waitFor({ timeout: slow }),
  },
  {
    what: "the dataset is an empty object",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/datasets\/\d+$/,
    fault: "empty object",
    failure: badAnswer,
    retry: "held",
    healed: (page) => page.getByRole("heading", { name: "Стоматологии Москвы", level: 1 }).waitFor({ timeout: slow }),
  },
  {
    what: "the dataset is unknown",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/datasets\/\d+$/,
    fault: "404",
    failure: "Такой базы нет",
    retry: "none",
    healed: (page) => page.getByRole("link", { name: "К списку баз" }).waitFor({ timeout: slow }),
  },
  {
    what: "the per-method rows fail",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/datasets\/\d+\/methods$/,
    fault: "503",
    failure: "Методы базы не загрузились",
    retry: "held",
    healed: methodRows,
  },
  {
    what: "the per-method rows are an empty object",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/datasets\/\d+\/methods$/,
    fault: "empty object",
    failure: badAnswer,
    retry: "held",
    healed: methodRows,
  },
  {
    what: "the per-method rows are unknown",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/datasets\/\d+\/methods$/,
    fault: "404",
    failure: "Методы базы не загрузились",
    retry: "held",
    healed: methodRows,
  },
  {
    what: "the companies fail",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/registry$/,
    fault: "503",
    failure: "Состав базы не загрузился",
    retry: "held",
    healed: companies,
  },
  {
    what: "the companies are an empty object",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/registry$/,
    fault: "empty object",
    failure: badAnswer,
    retry: "held",
    healed: companies,
  },
  {
    what: "the export is refused",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/exports$/,
    method: "POST",
    fault: "503",
    failure: "Не выгрузилось: Сервер ответил ошибкой",
    start: exportExcel,
    retry: "export",
    healed: exported,
  },
  {
    what: "the export task is an empty object",
    page: (id) => `/bases/detail?id=${id}`,
    path: /^\/exports\/[^/]+$/,
    method: "GET",
    fault: "empty object",
    failure: `Не выгрузилось: ${badAnswer}`,
    start: exportExcel,
    retry: "export",
    healed: exported,
  },
  {
    what: "the history fails",
    page: () => "/import",
    path: /^\/imports$/,
    fault: "503",
    failure: "История не загрузилась",
    retry: "held",
    healed: history,
  },
  {
    what: "the history comes cut",
    page: () => "/import",
    path: /^\/imports$/,
    fault: "cut",
    failure: "История не загрузилась",
    retry: "held",
    healed: history,
  },
  {
    what: "the history is an empty object",
    page: () => "/import",
    path: /^\/imports$/,
    fault: "empty object",
    failure: badAnswer,
    retry: "held",
    healed: history,
  },
];

/** The first row's id of a list answer. @param {unknown} answer */
const firstId = (answer) => {
  const items = /** @type {{ items: { id: number }[] }} */ (answer).items;
  const first = items[0];
  assert.ok(first, "a first row");
  return first.id;
};

/**
 * What has the keyboard's focus: a button by its text, anything else by its slot.
 * @param {Page} page
 */
const focused = (page) =>
  page.evaluate(() => {
    const active = document.activeElement;
    if (!active || active === document.body) return "body";
    if (active.tagName === "BUTTON") return `button: ${active.textContent.trim()}`;
    return active.getAttribute("data-slot") ?? active.tagName.toLowerCase();
  });

export function datasetsFailureTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  let dataset = 0;

  before(async () => {
    demo = await startDemoServer();
    dataset = firstId(await demoGet(demo.origin, "/datasets"));
  });
  after(() => demo?.stop());

  for (const broken of cases) {
    it(`${new URL(broken.page(1), "http://page").pathname}: ${broken.what}, then heals`, async () => {
      const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
      await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
        const origin = new URL(url("/")).origin;
        let healed = false;
        const route = await routeDemo(context, origin, upstream, (path, method) =>
          !healed && broken.path.test(path) && (broken.method === undefined || broken.method === method) ? broken.fault : null,
        );
        try {
          await page.goto(url(`${broken.page(dataset)}${broken.page(dataset).includes("?") ? "&" : "?"}${apiQuery(origin)}`));
          await broken.start?.(page);
          const main = page.getByRole("main");
          const failure = main.getByText(broken.failure, { exact: true }).first();
          await failure.waitFor({ timeout: slow });
          await broken.failedView?.(page);
          const retry = main.getByRole("button", { name: "Повторить" }).first();
          if (broken.retry === "none") {
            assert.equal(await main.getByRole("button", { name: "Повторить" }).count(), 0);
            await broken.healed(page);
            return;
          }
          await retry.waitFor();

          if (broken.retry === "held") {
            // Asked again while the server still fails: the failure never leaves, the busy
            // button keeps the keyboard's place, and nothing stands in for the failure.
            await page.evaluate((text) => {
              const main = /** @type {HTMLElement} */ (document.querySelector("main"));
              new MutationObserver(() => {
                if (!main.innerText.includes(text)) document.documentElement.dataset.failureLeft = "yes";
              }).observe(main, { childList: true, subtree: true, characterData: true });
            }, broken.failure);
            const asked = route.faulted.length;
            await retry.focus();
            await page.keyboard.press("Enter");
            await main.getByRole("button", { name: "Минутку…" }).first().waitFor({ timeout: slow });
            await eventually(() => route.faulted.length > asked, true, "«Повторить» asked again", slow);
            await main.getByRole("button", { name: "Повторить" }).first().waitFor({ timeout: slow });
            assert.equal(
              await page.evaluate(() => document.documentElement.dataset.failureLeft),
              undefined,
              "the failure left while the retry ran",
            );
            assert.equal(await focused(page), "button: Повторить");
          }

          healed = true;
          await retry.focus();
          await page.keyboard.press("Enter");
          if (broken.retry === "export") {
            // The notice gives way to the export button, which takes the focus.
            assert.match(await focused(page), /^button: (Готовлю файл…|Выгрузить)$/);
          }
          await broken.healed(page);
          await eventually(() => main.getByText(broken.failure, { exact: true }).count(), 0, "the failure is gone", slow);
          // What took the failure's place has the keyboard, not the page's start.
          assert.notEqual(await focused(page), "body", "focus fell to the page when the data came");
        } finally {
          await route.stop();
        }
        assert.ok(route.faulted.length > 0, "a failing answer was served");
      });
    });
  }

  it("/bases: a first page of 51 datasets for 50 asked is drawn whole, and the next page's repeat of it once", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    const [sample] = /** @type {{ items: Record<string, unknown>[] }} */ (await demoGet(upstream, "/datasets")).items;
    /** @param {number} n */
    const datasetRow = (n) => ({ ...sample, id: 90_000 + n, name: `Длинная страница ${n}` });
    /** @param {number} from @param {number} to */
    const rowsOf = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => datasetRow(from + i));
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const route = await routeDemo(context, origin, upstream, () => null);
      /** @type {string[]} */
      const asked = [];
      // A server paging at its own size: 51 datasets where 50 were asked, and a next cursor
      // that continues after the 50th, so the second page brings the 51st again.
      await context.route(`${origin}/v1/datasets?**`, async (request) => {
        const address = new URL(request.request().url());
        asked.push(`${address.searchParams.get("limit") ?? "no limit"} ${address.searchParams.get("cursor") ?? "first"}`);
        const second = address.searchParams.get("cursor") === "after-50";
        const body = second ? { items: rowsOf(51, 60), next_cursor: null } : { items: rowsOf(1, 51), next_cursor: "after-50" };
        await request.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(body) });
      });
      try {
        await page.goto(url(`/bases?${apiQuery(origin)}`));
        const rows = page
          .getByRole("table", { name: "Базы" })
          .locator("tbody tr")
          .filter({ has: page.getByRole("link") });
        await eventually(() => rows.count(), 60, "every dataset drawn", slow);
        assert.deepEqual(asked.slice(0, 2), ["50 first", "50 after-50"]);
        const names = (await rows.locator("a").allInnerTexts()).map((name) => name.trim());
        assert.deepEqual(
          names,
          rowsOf(1, 60).map((row) => row.name),
          "each dataset once, in the server's order",
        );
        const count = page.locator("[data-slot=stat-cell]").filter({ hasText: "Базы" });
        assert.match((await count.innerText()).replace(/\s+/g, " "), /\b60\b/);
        assert.equal(await page.getByText(badAnswer, { exact: true }).count(), 0, "the longer page is not refused");
      } finally {
        await route.stop();
      }
    });
  });

  it("bases detail: «Выгрузить» keeps the focus while its export runs", async () => {
    await withPage("/bases/detail?id=301&fixture=demo", {}, async ({ page }) => {
      const button = page.getByRole("button", { name: "Выгрузить" });
      await button.focus();
      await page.keyboard.press("Enter");
      await page.getByRole("menuitem", { name: "Excel" }).waitFor();
      await page.keyboard.press("Enter");
      const busy = page.getByRole("button", { name: "Готовлю файл…" });
      await busy.waitFor();
      assert.equal(await busy.getAttribute("aria-disabled"), "true");
      await eventually(() => focused(page), "button: Готовлю файл…", "focus on the busy button");
      // Pressed again while busy, it opens no menu.
      await page.keyboard.press("Enter");
      assert.equal(await page.getByRole("menu").count(), 0);
      await page.getByText(/^Файл готов: /).waitFor({ timeout: slow });
      assert.equal(await focused(page), "button: Выгрузить");
    });
  });

  it("import: the confirmation and «Загрузить ещё» hand the focus to what replaced them", async () => {
    const shell = {
      ...signedIn,
      pick_import_file: { value: { path: "/home/anna/clients.csv", fileName: "clients.csv", sizeBytes: 2048 } },
      import_stage: { value: { status: 200, body: '{"staging_object_id":"st-1","file_hash":"abc","file_name":"clients.csv"}' } },
    };
    await withPage("/import?fixture=demo", { shell }, async ({ page }) => {
      const card = page.locator("[data-slot=import-card]");
      const pick = page.getByRole("button", { name: "Выбрать файл" });
      await pick.focus();
      await page.keyboard.press("Enter");
      await card.getByRole("button", { name: "Проверить" }).focus();
      await page.keyboard.press("Enter");
      // The step's buttons gave way to its progress: the load's card holds the focus.
      assert.equal(await focused(page), "import-card");
      const apply = card.getByRole("button", { name: "Применить" });
      await apply.waitFor({ timeout: slow });
      await apply.focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Применить к базе?" });
      await dialog.getByRole("button", { name: "Применить" }).focus();
      await page.keyboard.press("Enter");
      await eventually(() => dialog.count(), 0, "the confirmation closed");
      await eventually(() => focused(page), "import-card", "focus on the load's card");
      await card.getByText("Готово: добавлено 128, обновлено 14").waitFor({ timeout: slow });
      assert.equal(await focused(page), "import-card", "the card keeps the focus when the load is done");
      await card.getByRole("button", { name: "Загрузить ещё" }).focus();
      await page.keyboard.press("Enter");
      await eventually(() => card.count(), 0, "the load's card closed");
      assert.equal(await focused(page), "button: Выбрать файл");
      assert.equal((await shellCalls(page)).filter((c) => c.cmd === "import_stage").length, 1);
    });
  });
}
