// @ts-check
// The register, the connection and keys pages, the search palette and the window chrome
// against a server that fails and heals while the page stays open: each load that failed
// with nothing to show says so in Russian with «Повторить» (the palette: its message), the
// failure stays put while it is asked again, and the data comes once the server answers.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, routeDemo, startDemoServer } from "./loopbackDemo.mjs";
import { focused, palette, pressKeys, registryReady, tabTo } from "./registryPage.mjs";
import { baseUrl, signedIn } from "./session.mjs";

// Retries of the query layer come after a second; a loaded machine needs a while longer.
const slow = 30_000;

/**
 * @typedef {import("playwright-core").Page} Page
 * @typedef {import("playwright-core").Locator} Locator
 * @typedef {"503" | "empty object" | "html"} FaultName
 * @typedef {object} Case
 * @property {string} what
 * @property {string} page the address to open
 * @property {RegExp} endpoint the path broken on the server
 * @property {(page: Page) => Locator} area where the failure shows
 * @property {RegExp} failure the Russian failure in that area
 * @property {boolean} retry whether the area offers «Повторить» (the palette and the chrome do not)
 * @property {(page: Page) => Promise<void>} [ask] what brings the load about once the page is open
 * @property {(page: Page) => Promise<void>} [heal] what asks again after the server healed, instead of «Повторить»
 * @property {(page: Page) => Locator} healed what shows once the answer came
 */

/** @param {Page} page @param {string} name */
const card = (page, name) => page.locator("[data-slot=card]").filter({ has: page.getByRole("heading", { name, exact: true }) });

/** @type {Case[]} */
const cases = [
  {
    what: "the register's first page",
    page: "/registry",
    endpoint: /^\/registry$/,
    area: (page) => page.locator("[data-slot=registry-scroller]"),
    failure: /Сервер ответил ошибкой|Сервер ответил непонятно/,
    retry: true,
    healed: (page) => page.locator("[data-slot=registry-row]").first(),
  },
  {
    what: "the register's count",
    page: "/registry?state=found",
    endpoint: /^\/registry\/summary$/,
    area: (page) => page.getByRole("toolbar", { name: "Все по фильтру" }),
    failure: /^Все по фильтру · —/,
    retry: true,
    healed: (page) => page.getByRole("toolbar", { name: "Все по фильтру" }).getByText(/^Все по фильтру · \d[\d\s]*$/),
  },
  {
    what: "the server status",
    page: "/connection",
    endpoint: /^\/system\/status$/,
    area: (page) => card(page, "Диск и память"),
    failure: /Сервер ответил ошибкой|Сервер ответил непонятно/,
    retry: true,
    healed: (page) => page.locator("[data-slot=connection-status]").getByText(/^На связи · проверено в \d\d:\d\d$/),
  },
  {
    what: "the key list",
    page: "/access",
    endpoint: /^\/access-keys$/,
    area: (page) => card(page, "Ключи доступа"),
    failure: /Сервер ответил ошибкой|Сервер ответил непонятно/,
    retry: true,
    healed: (page) => page.getByRole("table", { name: "Ключи доступа" }),
  },
  {
    what: "the search palette",
    page: "/connection",
    endpoint: /^\/registry$/,
    area: (page) => palette(page).getByRole("listbox", { name: "Найти компанию" }),
    failure: /Сервер ответил ошибкой|Сервер ответил непонятно/,
    retry: false,
    ask: async (page) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await page.keyboard.press("Control+KeyK");
      await palette(page).getByPlaceholder("Компания, ИНН или ФИО руководителя").pressSequentially("Тену");
    },
    // Typing again searches again.
    heal: (page) => palette(page).getByPlaceholder("Компания, ИНН или ФИО руководителя").pressSequentially("н"),
    healed: (page) =>
      palette(page)
        .getByRole("option", { name: /Тенунета/ })
        .first(),
  },
  {
    what: "the chrome's overview",
    page: "/connection",
    endpoint: /^\/overview$/,
    area: (page) => page.locator("[data-slot=connection-pill]"),
    failure: /^(Ошибка сервера|Нет связи)$/,
    retry: false,
    // The overview is asked every five seconds.
    heal: async () => {},
    healed: (page) => page.locator("[data-slot=connection-pill]").getByText("На связи", { exact: true }),
  },
];

/** @type {[string, FaultName][]} */
const faults = [
  ["a failing answer", "503"],
  ["an answer of the wrong shape", "empty object"],
];

export function frameFailureTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  before(async () => {
    demo = await startDemoServer();
  });
  after(() => demo?.stop());

  /**
   * Opens a page of the loopback demo whose requests go through `decide`.
   * @param {import("./harness.mjs").OpenPage} open
   * @param {string} address
   * @param {import("./loopbackDemo.mjs").Decide} decide
   */
  async function openRouted({ page, context, url }, address, decide) {
    const origin = new URL(url("/")).origin;
    const route = await routeDemo(context, origin, /** @type {NonNullable<typeof demo>} */ (demo).origin, decide);
    await page.goto(url(`${address}${address.includes("?") ? "&" : "?"}${apiQuery(origin)}`));
    return route;
  }

  for (const load of cases) {
    for (const [how, fault] of faults) {
      it(`server failures: ${load.what} with ${how} says so, and comes once the server heals`, async () => {
        await withPage("/", { allowConsoleErrors: true }, async (open) => {
          const { page } = open;
          let broken = true;
          const route = await openRouted(open, load.page, (path) => (broken && load.endpoint.test(path) ? fault : null));
          try {
            await load.ask?.(page);
            const area = load.area(page);
            await eventually(async () => load.failure.test(await area.innerText()), true, "the Russian failure", slow);
            assert.doesNotMatch(await area.innerText(), /\bnull\b|\bundefined\b|NaN|Error/);
            const retry = area.getByRole("button", { name: "Повторить" });
            assert.equal(await retry.count(), load.retry ? 1 : 0, "«Повторить»");
            broken = false;
            if (load.heal) await load.heal(page);
            else {
              // The healed answer waits until the failure has been seen to stay while it is asked again.
              let asked = 0;
              /** @type {() => void} */
              let answer = () => {};
              const answered = new Promise((resolve) => (answer = () => resolve(undefined)));
              await open.context.route(`${new URL(open.url("/")).origin}/v1/**`, async (request) => {
                if (load.endpoint.test(new URL(request.request().url()).pathname.replace(/^\/v1/, ""))) {
                  asked += 1;
                  await answered;
                }
                await request.fallback();
              });
              await retry.click();
              await eventually(() => asked > 0, true, "asked again", slow);
              assert.match(await area.innerText(), load.failure, "the failure stays while it is asked again");
              assert.equal(
                await area.locator("[aria-busy=true]:not(button), [data-slot=skeleton]").count(),
                0,
                "no placeholders meanwhile",
              );
              answer();
            }
            await load.healed(page).waitFor({ timeout: slow });
            assert.doesNotMatch(await area.innerText(), load.failure, "the failure is gone");
          } finally {
            await route.stop();
          }
          assert.ok(route.faulted.length > 0, "a broken answer was served");
        });
      });
    }
  }

  it("register: «Повторить» on a count that hangs asks again, and the new answer shows", async () => {
    await withPage("/", { allowConsoleErrors: true }, async (open) => {
      const { page } = open;
      let hang = true;
      let asked = 0;
      const route = await openRouted(open, "/registry?state=found", (path) => {
        if (path !== "/registry/summary") return null;
        asked += 1;
        return hang ? "hang" : null;
      });
      try {
        const bar = page.getByRole("toolbar", { name: "Все по фильтру" });
        // A count that takes over five seconds is given up as slow.
        await bar.getByRole("button", { name: "Повторить" }).waitFor({ timeout: slow });
        assert.match(await bar.innerText(), /^Все по фильтру · —/);
        const before = asked;
        hang = false;
        await bar.getByRole("button", { name: "Повторить" }).click();
        await bar.getByText(/^Все по фильтру · \d[\d\s]*$/).waitFor({ timeout: slow });
        assert.equal(asked, before + 1, "one new count request");
      } finally {
        await route.stop();
      }
    });
  });

  /**
   * Holds the answers to the requests whose path `held` takes until `release` is called.
   * @param {import("./harness.mjs").OpenPage} open
   * @param {(path: string) => boolean} held
   */
  async function holdAnswers({ context, url }, held) {
    const state = { asked: 0, release: () => {} };
    /** @type {Promise<void>} */
    const released = new Promise((resolve) => (state.release = () => resolve()));
    await context.route(`${new URL(url("/")).origin}/v1/**`, async (request) => {
      if (held(new URL(request.request().url()).pathname.replace(/^\/v1/, ""))) {
        state.asked += 1;
        await released;
      }
      await request.fallback();
    });
    return state;
  }

  it("register: «Повторить» on a failed count, by keyboard alone, keeps the keyboard and hands it to the count", async () => {
    await withPage("/", { allowConsoleErrors: true }, async (open) => {
      const { page } = open;
      let broken = true;
      const route = await openRouted(open, `/registry?q=${encodeURIComponent("Тен")}`, (path) =>
        broken && path === "/registry/summary" ? "500" : null,
      );
      try {
        const bar = page.getByRole("toolbar", { name: "Все по фильтру" });
        await bar.getByRole("button", { name: "Повторить" }).waitFor({ timeout: slow });
        await registryReady(page);
        // Onto the grid, then past the header's check box to the bar.
        await page.keyboard.press("ArrowDown");
        await tabTo(page, "button: Повторить");
        broken = false;
        const count = await holdAnswers(open, (path) => path === "/registry/summary");
        await page.keyboard.press("Enter");
        await eventually(() => count.asked > 0, true, "asked again", slow);
        assert.equal(await focused(page), "button: Повторить", "the keyboard stays while the count is asked");
        count.release();
        await bar.getByText(/^Все по фильтру · \d[\d\s]*$/).waitFor({ timeout: slow });
        assert.equal(await focused(page), "registry-bar-total", "the count has the keyboard");
        await page.keyboard.press("Tab");
        assert.equal(await focused(page), "button: Запустить", "and Tab goes on in the bar");
      } finally {
        await route.stop();
      }
    });
  });

  it("register: the OKVED picker's search keeps the built-in rows when the server fails, says so under them, and «Повторить» brings the server's", async () => {
    await withPage("/", { allowConsoleErrors: true }, async (open) => {
      const { page } = open;
      let broken = true;
      const route = await openRouted(open, "/registry", (path) => (broken && path === "/lookups/okved" ? "500" : null));
      try {
        await registryReady(page);
        await page.getByRole("button", { name: "ОКВЭД" }).click();
        const picker = page.locator("[data-slot=okved-picker]");
        const codes = () =>
          picker
            .locator("[data-slot=okved-list] [data-okved-row]")
            .evaluateAll((rows) => rows.map((row) => /** @type {HTMLElement} */ (row).innerText.split("\n")[0]));
        await picker.getByRole("textbox", { name: "Найти ОКВЭД" }).fill("программ");
        const notice = picker.locator("[data-slot=inline-notice]");
        await notice.waitFor({ timeout: slow });
        assert.deepEqual(await codes(), ["59", "62"], "the built-in classes stay");
        assert.match(await notice.innerText(), /^Сервер ответил ошибкой/);
        const below = await picker.evaluate((dialog) => {
          const list = dialog.querySelector("[data-slot=okved-list]");
          const line = dialog.querySelector("[data-slot=inline-notice]");
          return list !== null && line !== null && (list.compareDocumentPosition(line) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
        });
        assert.equal(below, true, "the failure under the rows");
        broken = false;
        await notice.getByRole("button", { name: "Повторить" }).click();
        await eventually(async () => (await codes()).includes("62.01"), true, "the server's codes", slow);
        assert.equal(await notice.count(), 0, "the failure is gone");
        assert.deepEqual((await codes()).slice(0, 2), ["59", "62"]);
      } finally {
        await route.stop();
      }
    });
  });

  for (const delay of [150, 300]) {
    it(`palette: letters typed ${delay} ms apart while its code loads on the first Ctrl+K all land in the box`, async () => {
      await withPage("/registry?fixture=demo", {}, async ({ page, context }) => {
        // The code arrives while the letters are being typed.
        await context.route(/\/assets\/CommandPalette-[^/]*\.js$/, async (route) => {
          await new Promise((resolve) => setTimeout(resolve, delay * 2));
          await route.continue();
        });
        await registryReady(page);
        await page.keyboard.press("Control+KeyK");
        await pressKeys(page, "Тенун", delay);
        const box = palette(page).getByPlaceholder("Компания, ИНН или ФИО руководителя");
        await eventually(() => box.inputValue(), "Тенун", "the typed text");
        assert.equal(await box.evaluate((el) => /** @type {HTMLInputElement} */ (el).selectionStart), 5, "the caret after it");
      });
    });
  }

  for (const width of [1180, 1440]) {
    it(`register: the selection bar keeps its count on one line at ${width} px`, async () => {
      await withPage("/registry?fixture=demo&q=%D0%9E%D0%9E%D0%9E", {}, async ({ page }) => {
        await page.setViewportSize({ width, height: 760 });
        await registryReady(page);
        const bar = page.getByRole("toolbar", { name: "Выбранные компании" });
        const count = bar.locator("[data-slot=registry-bar-count]");
        /** The bar's height and the lines its count takes. */
        const measure = () =>
          bar.evaluate((el) => {
            const text = /** @type {HTMLElement} */ (el.querySelector("[data-slot=registry-bar-count]"));
            const range = document.createRange();
            range.selectNodeContents(text);
            const lines = new Set([...range.getClientRects()].map((rect) => Math.round(rect.top)));
            return { height: Math.round(el.getBoundingClientRect().height), lines: lines.size, cut: text.scrollWidth > text.clientWidth };
          });
        await page.getByRole("checkbox", { name: "Выбрать все загруженные" }).click();
        await count.getByText(/^Выбрано 100 из \d[\d\s]*$/).waitFor();
        await bar.getByRole("button", { name: /^Все \d/ }).waitFor();
        assert.deepEqual(await measure(), { height: 48, lines: 1, cut: false }, "all loaded chosen");
        await page.keyboard.press("Escape");
        const rows = page.locator("[data-slot=registry-row]");
        await rows.nth(0).click();
        await rows.nth(1).click({ modifiers: ["Control"] });
        await rows.nth(2).click({ modifiers: ["Control"] });
        await count.getByText("Выбрано 3", { exact: true }).waitFor();
        assert.deepEqual(await measure(), { height: 48, lines: 1, cut: false }, "three chosen");
      });
    });
  }

  /** @type {[string, import("./fakeBridge.mjs").Answer, RegExp][]} */
  const settingsFaults = [
    ["a refusal", { error: "Не удалось прочитать настройки" }, /Не удалось прочитать настройки/],
    ["an answer of the wrong shape", { value: {} }, /Сервер ответил непонятно/],
  ];
  for (const [how, answer, failure] of settingsFaults) {
    it(`connection in the shell: settings the shell gives with ${how} show the failure in «Сервер», and «Повторить» brings them`, async () => {
      const shell = { ...signedIn, settings_get: answer };
      await withPage("/connection?fixture=demo", { shell, allowConsoleErrors: true }, async ({ page }) => {
        const server = card(page, "Сервер");
        const retry = server.getByRole("button", { name: "Повторить" });
        await retry.waitFor({ timeout: slow });
        assert.match(await server.innerText(), failure);
        assert.equal(await page.getByLabel("Адрес").count(), 0, "no empty fields in its place");
        await page.evaluate((view) => window.__fakeShell.setAnswer("settings_get", { value: view }), { baseUrl, hasToken: true });
        await retry.click();
        await eventually(() => page.getByLabel("Адрес").inputValue(), baseUrl, "the stored address", slow);
        assert.equal(await page.locator("[data-slot=command-center]").count(), 1, "the window stayed");
      });
    });
  }

  it("connection in the shell: a save sent by Enter and «Проверить ещё раз» keep the keyboard's place while they run", async () => {
    const status = { status: "ok", database_ready: true, checked_at: "2026-12-16T09:05:00Z", disk: null, memory: { used_percent: 40 } };
    const me = { name: "Владелец", role: "owner", key_id: 1, legacy: false };
    const shell = {
      ...signedIn,
      api_request: { value: { status: 200, body: JSON.stringify({ ...status, ...me }) } },
      settings_set: { hang: true },
    };
    await withPage("/connection?fixture=off", { shell, allowConsoleErrors: true }, async ({ page }) => {
      /** The focused element's name and whether it takes no press while its work runs. */
      const focused = () =>
        page.evaluate(() => {
          const element = document.activeElement;
          return {
            name: element?.getAttribute("aria-label") ?? element?.textContent ?? "",
            busy: element?.getAttribute("aria-disabled") === "true",
          };
        });
      await page
        .locator("[data-slot=connection-status]")
        .getByText(/^На связи/)
        .waitFor({ timeout: slow });
      // From now on the server never answers.
      await page.evaluate(() => window.__fakeShell.setAnswer("api_request", { hang: true }));
      await page.getByRole("button", { name: "Проверить ещё раз" }).click();
      await page.locator("[aria-label='Проверить ещё раз'][aria-disabled=true]").waitFor();
      assert.deepEqual(await focused(), { name: "Проверить ещё раз", busy: true }, "the check's button keeps the focus");
      await eventually(() => page.getByLabel("Адрес").inputValue(), baseUrl, "the stored address");
      await page.getByLabel("Адрес").press("Enter");
      await page.getByRole("button", { name: "Проверяю…" }).waitFor();
      assert.deepEqual(await focused(), { name: "Проверяю…", busy: true }, "the busy save button has the focus");
    });
  });
}
