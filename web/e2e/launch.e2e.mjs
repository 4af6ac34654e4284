// @ts-check
// The launch dialog on the demo server.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { askLaunch, dropParam, fixtureCalls, launchDialog } from "./registryPage.mjs";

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
}
