// @ts-check
// The staff pages on the demo server: the callers console, a caller's page,
// the archive, the give-pack and add-caller dialogs, and the birthdays.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, withPage } from "./harness.mjs";

/** @param {import("playwright-core").Page} page */
const callerRows = (page) => page.locator("[data-slot=caller-row]");

export function staffTests() {
  it("lists the four callers, the invited one without a start, and opens its page", async () => {
    await withPage("/staff?fixture=demo", {}, async ({ page }) => {
      await eventually(() => callerRows(page).count(), 4, "caller rows");
      const invited = callerRows(page).filter({ hasText: "Старт не нажат" });
      assert.equal(await invited.count(), 1);
      assert.equal((await invited.locator("td").nth(2).innerText()).trim(), "—");
      const onLine = page.locator("[data-slot=stat-cell]").filter({ hasText: "На линии" });
      assert.match(await onLine.innerText(), /из 2/);
      await eventually(() => page.getByRole("button", { name: /^Выдать «/ }).count(), 1, "pool give buttons");
      await invited.locator("td").nth(1).click();
      await page.waitForURL(/\/staff\/detail\?id=\d+$/);
      await page.getByRole("button", { name: "Новое приглашение" }).waitFor();
    });
  });
}
