// @ts-check
// The frame inside the fake shell: sign-in, the native-ready signal and the
// update notice, with the demo server answering the API.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, shellCalls, withPage } from "./harness.mjs";

const key = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";
const baseUrl = "https://control.tesmara.invalid/";

const invitation = [
  "Здравствуйте! Вот доступ к приложению Tesmara.",
  "",
  "1. Откройте https://control.tesmara.invalid/download и скачайте приложение.",
  "4. Вставьте в приложение ключ доступа:",
  key,
  "",
  "Ключ личный — не пересылайте его никому. Обновления приложение ставит само.",
].join("\n");

const signedIn = { settings_get: { value: { baseUrl, hasToken: true } }, updates_pending: { value: null } };

/**
 * How often each command was called.
 * @param {import("playwright-core").Page} page
 */
async function commandCounts(page) {
  /** @type {Record<string, number>} */
  const counts = {};
  for (const { cmd } of await shellCalls(page)) counts[cmd] = (counts[cmd] ?? 0) + 1;
  return counts;
}

/** @param {import("playwright-core").Page} page */
const noticeText = async (page) => (await page.locator("[data-slot=update-notice]").innerText()).replace(/\n+/g, "\n");

export function shellTests() {
  it("signs in with the key pasted out of an invitation", async () => {
    const shell = {
      settings_get: { value: { baseUrl, hasToken: false } },
      settings_set: { value: { baseUrl, hasToken: true } },
      updates_pending: { value: null },
    };
    await withPage("/?fixture=demo", { shell }, async ({ page, context }) => {
      await page.getByRole("heading", { name: "Вход в Tesmara" }).waitFor();
      assert.equal(await page.getByText(/^Сервер: /).innerText(), "Сервер: control.tesmara.invalid");
      const field = page.getByLabel("Ключ доступа");
      assert.equal(await page.evaluate(() => document.activeElement?.id), await field.getAttribute("id"));

      await context.grantPermissions(["clipboard-read", "clipboard-write"]);
      await page.evaluate((text) => navigator.clipboard.writeText(text), invitation);
      await field.press("Control+V");
      assert.equal(await field.inputValue(), key);

      await page.getByRole("button", { name: "Войти" }).click();
      await page.getByRole("heading", { name: "Обзор", level: 1 }).waitFor();
      await page.getByRole("navigation").waitFor();

      const calls = await shellCalls(page);
      assert.deepEqual(
        calls.filter((call) => call.cmd === "settings_set").map((call) => call.args),
        [{ baseUrl, token: key }],
      );
      const counts = await commandCounts(page);
      assert.equal(counts.show_main_window, 1);
      assert.equal(counts.headless_ready, 1);
      // The demo server answers: the installation is not reported.
      assert.equal(counts.install_ping, undefined);
      // Shown first, then reported ready.
      const order = calls.map((call) => call.cmd).filter((cmd) => cmd === "show_main_window" || cmd === "headless_ready");
      assert.deepEqual(order, ["show_main_window", "headless_ready"]);
    });
  });

  it("asks for a new key when the server refuses the stored one", async () => {
    await withPage("/?fixture=demo&demo-me=revoked", { shell: signedIn }, async ({ page }) => {
      await page.getByRole("heading", { name: "Вход в Tesmara" }).waitFor();
      await page.getByText("Сохранённый ключ больше не подходит — возможно, его отключили. Вставьте новый.").waitFor();
      assert.equal(await page.getByRole("navigation").count(), 0);
    });
  });

  it("follows the update events from download to a failed install", async () => {
    const shell = { ...signedIn, updates_install: { error: "Не удалось поставить обновление: нет места на диске" } };
    await withPage("/?fixture=demo", { shell }, async ({ page }) => {
      await page.getByRole("navigation").waitFor();
      await page.waitForFunction(() =>
        ["available", "progress", "ready", "none", "failed"].every((kind) => window.__fakeShell.listening(`updates://${kind}`)),
      );
      /** @param {string} event @param {unknown} payload */
      const emit = (event, payload) =>
        page.evaluate(
          ([name, value]) => {
            window.__fakeShell.emit(String(name), value);
          },
          [event, payload],
        );

      await emit("updates://available", { version: "2.5.0" });
      await eventually(() => noticeText(page), "Доступно обновление 2.5.0\nЗагружаю в фоне…", "downloading");
      await emit("updates://progress", { percent: 42 });
      await eventually(() => noticeText(page), "Доступно обновление 2.5.0\nЗагружаю в фоне — 42%", "progress");
      const bar = page.getByRole("progressbar", { name: "Загрузка обновления" });
      assert.equal(await bar.getAttribute("aria-valuenow"), "42");

      // An automatic check's failure stays out of sight.
      await emit("updates://failed", { message: "feed unreachable", visible: false });
      await emit("updates://ready", {
        version: "2.5.0",
        notes: `# Tesmara 2.5.0\n\n- ${"Реестр открывается быстрее ".repeat(8)}\n- Другое`,
      });
      const cut = `${"Реестр открывается быстрее ".repeat(8).slice(0, 139).trimEnd()}…`;
      await eventually(() => noticeText(page), `Доступно обновление 2.5.0\n${cut}\nОбновить и перезапустить\nПозже`, "ready");

      await page.getByRole("button", { name: "Обновить и перезапустить" }).click();
      await eventually(
        () => noticeText(page),
        "Не удалось обновиться\nНе удалось поставить обновление: нет места на диске",
        "failed install",
      );
      const counts = await commandCounts(page);
      assert.equal(counts.updates_install, 1);
      assert.equal(counts.updates_pending, 1);
    });
  });

  it("signs out from the account menu after a confirmation", async () => {
    const shell = { ...signedIn, auth_logout: { value: { baseUrl, hasToken: false } } };
    await withPage("/?fixture=demo", { shell }, async ({ page }) => {
      const menuButton = page.getByRole("button", { name: /^Разделы и тема/ });
      const signOut = page.getByRole("menuitem", { name: "Выйти" });
      const dialog = page.getByRole("dialog", { name: "Выйти из Tesmara?" });

      await menuButton.click();
      await signOut.click();
      await dialog.getByText("Чтобы войти снова, понадобится ваш ключ доступа.").waitFor();
      await dialog.getByRole("button", { name: "Остаться" }).click();
      await dialog.waitFor({ state: "detached" });
      // The page answers the pointer again once the dialog is gone.
      await page.getByRole("navigation").getByRole("link", { name: "Реестр" }).click();
      await page.getByRole("heading", { name: "Реестр", level: 1 }).waitFor();

      await menuButton.click();
      await signOut.click();
      await dialog.getByRole("button", { name: "Выйти" }).click();
      await page.getByRole("heading", { name: "Вход в Tesmara" }).waitFor();
      assert.equal((await commandCounts(page)).auth_logout, 1);
    });
  });
}
