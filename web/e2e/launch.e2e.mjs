// @ts-check
// The launch dialog on the demo server.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, routeDemo, startDemoServer } from "./loopbackDemo.mjs";
import { askLaunch, dropParam, fixtureCalls, focused, launchDialog, tabTo } from "./registryPage.mjs";

export function launchTests() {
  it("launch: ends in «Запущено» after a lost queue answer the server did take", async () => {
    await withPage("/registry?fixture=demo&demo-launch=timeout", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 2, organizationIds: [1003, 1001] });
      const dialog = launchDialog(page);
      await dialog.getByText("Запуск · 2 компании").waitFor();
      const start = dialog.getByRole("button", { name: "Запустить" });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled");
      await start.click();
      await dialog.getByText("Запущено").waitFor();
      await dialog.getByRole("button", { name: "Открыть Духлес" }).waitFor();
      const calls = await fixtureCalls(page);
      assert.equal(calls.filter((c) => c === "POST /campaigns").length, 1, "one draft");
      assert.equal(calls.filter((c) => /^POST \/campaigns\/\d+\/queue$/.test(c)).length, 1, "queued once");
    });
  });

  it("launch: asks before a large launch and re-uses the draft", async () => {
    await withPage("/registry?fixture=demo&demo-launch=large", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      const start = dialog.getByRole("button", { name: "Запустить", exact: true });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled");
      await start.click();
      await dialog.getByText(/^Большой запуск: 6\s200 руководителей, займёт до .+\. Запустить\?$/).waitFor();
      await dialog.getByRole("button", { name: "Да, запустить" }).click();
      await dialog.getByText("Запущено").waitFor();
      await dialog.getByRole("button", { name: "Готово" }).click();
      await dialog.waitFor({ state: "detached" });
    });
  });

  it("launch: retries a failed build under a new key and says who has no key", async () => {
    await withPage("/registry?fixture=demo&demo-launch=failed", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      await dialog.getByText("Не удалось собрать базу").waitFor({ timeout: 60_000 });
      await dialog.getByRole("button", { name: "Повторить" }).click();
      await eventually(() => dialog.getByRole("button", { name: "Запустить" }).isEnabled(), true, "previews after the retry");
    });
    await withPage("/registry?fixture=demo&demo-launch=nobody", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      await dialog.getByText("У этих компаний нет ИНН руководителя").waitFor({ timeout: 60_000 });
      assert.deepEqual(await dialog.locator("[data-slot=modal-footer] button").allInnerTexts(), ["Закрыть"]);
    });
  });

  it("launch: «Запустить» pressed with Enter keeps the keyboard while the launch runs, then hands it to the result", async () => {
    const demo = await startDemoServer();
    try {
      // The first address, before the routed one, knows no server and says so in the console.
      await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
        const origin = new URL(url("/")).origin;
        const route = await routeDemo(context, origin, demo.origin, () => null);
        // The queue request is answered only once the busy button has been looked at.
        const queue = { asked: 0, release: () => {} };
        /** @type {Promise<void>} */
        const released = new Promise((resolve) => (queue.release = () => resolve()));
        await context.route(`${origin}/v1/**`, async (request) => {
          if (/^\/v1\/campaigns\/\d+\/queue$/.test(new URL(request.request().url()).pathname)) {
            queue.asked += 1;
            await released;
          }
          await request.fallback();
        });
        try {
          await page.goto(url(`/registry?${apiQuery(origin)}`));
          await page.locator("[data-slot=command-center]").waitFor();
          await askLaunch(page, { count: 1, organizationIds: [1002] });
          const dialog = launchDialog(page);
          const start = dialog.getByRole("button", { name: "Запустить", exact: true });
          await eventually(() => start.isEnabled(), true, "«Запустить» enabled", 60_000);
          await tabTo(page, "button: Запустить");
          await page.keyboard.press("Enter");
          await eventually(() => queue.asked > 0, true, "the launch queued");
          assert.equal(await focused(page), "button: Запустить (busy)", "the busy button keeps the keyboard");
          queue.release();
          await dialog.getByText("Запущено").waitFor();
          assert.equal(await focused(page), "launch-done", "the result has the keyboard");
          await page.keyboard.press("Tab");
          assert.equal(await focused(page), "button: Готово", "and Tab goes on to the dialog's buttons");
        } finally {
          queue.release();
          await route.stop();
        }
      });
    } finally {
      await demo.stop();
    }
  });

  it("launch: a failed queue, BotHub and back, then a launch that runs", async () => {
    await withPage("/registry?fixture=demo&demo-launch=queue-error", {}, async ({ page }) => {
      await page.locator("[data-slot=command-center]").waitFor();
      await askLaunch(page, { count: 1, organizationIds: [1002] });
      const dialog = launchDialog(page);
      const start = dialog.getByRole("button", { name: "Запустить" });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled");
      await start.click();
      await dialog.getByText("Сервер ответил ошибкой").waitFor();
      await dropParam(page, "demo-launch");
      await dialog.getByRole("radio", { name: "BotHub" }).click();
      await eventually(
        async () => (await fixtureCalls(page)).some((c) => /^POST \/campaigns\/\d+\/cancel$/.test(c)),
        true,
        "the Dukhless draft cancelled",
      );
      await dialog.getByRole("radio", { name: "Духлес" }).click();
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled again");
      await start.click();
      await dialog.getByText("Запущено").waitFor();
    });
  });

  it("launch: every way of closing by keyboard gives the keyboard back to the opener, or to where it stood once it went", async () => {
    /**
     * Launches by Enter and closes with «Готово» by Enter.
     * @param {import("playwright-core").Page} page
     */
    const launchAndFinish = async (page) => {
      const dialog = launchDialog(page);
      const start = dialog.getByRole("button", { name: "Запустить", exact: true });
      await eventually(() => start.isEnabled(), true, "«Запустить» enabled", 60_000);
      await tabTo(page, "button: Запустить");
      await page.keyboard.press("Enter");
      await dialog.getByText("Запущено").waitFor();
      await tabTo(page, "button: Готово");
      await page.keyboard.press("Enter");
    };
    /** @type {[string, (page: import("playwright-core").Page) => Promise<void>][]} */
    const closings = [
      ["Escape", (page) => page.keyboard.press("Escape")],
      [
        "the close button",
        async (page) => {
          await tabTo(page, "button: Закрыть");
          await page.keyboard.press("Enter");
        },
      ],
      ["«Готово» after «Запущено»", launchAndFinish],
    ];
    await withPage("/bases/detail?id=301&fixture=demo", {}, async ({ page }) => {
      await page.getByRole("button", { name: "Запустить ещё раз" }).waitFor();
      await tabTo(page, "button: Запустить ещё раз", 40);
      for (const [way, close] of closings) {
        await page.keyboard.press("Enter");
        await launchDialog(page).waitFor();
        await close(page);
        await launchDialog(page).waitFor({ state: "detached" });
        await eventually(() => focused(page), "button: Запустить ещё раз", `the keyboard after ${way}`);
      }
    });
    // The bar of the chosen rows goes with the launch that used them: the keyboard stays in the register.
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=registry-row]").first().waitFor();
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Space");
      await tabTo(page, "button: Запустить", 20);
      await page.keyboard.press("Enter");
      await launchDialog(page).waitFor();
      await launchAndFinish(page);
      await launchDialog(page).waitFor({ state: "detached" });
      await page.getByRole("toolbar", { name: "Выбранные компании" }).waitFor({ state: "detached" });
      // Nothing to press follows where the bar stood: the register's title takes the keyboard.
      await eventually(
        () => page.evaluate(() => document.activeElement?.matches("[data-slot=registry-page] h1") ?? false),
        true,
        "the keyboard after «Готово» with the bar gone",
      );
    });
  });
}
