// @ts-check
// The access keys page on the demo server.
import assert from "node:assert/strict";
import { it } from "node:test";
import { standIn } from "./bench.mjs";
import { eventually, withPage } from "./harness.mjs";
import { withFrozenClock } from "./overview.e2e.mjs";
import { key } from "./session.mjs";

export function accessTests() {
  it("access offline: the key list's «Повторить» reads «Минутку…» while it runs, with no placeholders", async () => {
    await withPage("/access?fixture=offline", {}, async ({ page, url }) => {
      const stepUntil = await withFrozenClock(page, url("/access?fixture=offline"));
      const keys = page.locator("[data-slot=card]").filter({ has: page.getByRole("heading", { name: "Ключи доступа" }) });
      await stepUntil(async () => (await keys.getByRole("button", { name: "Повторить" }).count()) === 1, "the list's failure");
      await keys.getByRole("button", { name: "Повторить" }).click();
      // The query cache tells the page on a zero timeout: let it pass, far short of the answer.
      await page.clock.runFor(20);
      const busy = keys.getByRole("button", { name: "Минутку…" });
      await busy.waitFor();
      assert.equal(await busy.isDisabled(), true);
      for (let step = 0; step < 5; step++) {
        assert.equal(await keys.getByText("Нет связи с сервером").count(), 1, "the failure stays");
        assert.equal(await keys.locator("[aria-busy=true]:not([data-slot=button])").count(), 0, "no placeholders");
        await page.clock.runFor(200);
      }
      await stepUntil(async () => (await keys.getByRole("button", { name: "Повторить" }).count()) === 1, "the retry settled");
    });
  });

  it("access: lists the keys, issues one for a name typed with extra blanks and forgets it", async () => {
    await withPage("/access?fixture=demo", {}, async ({ page }) => {
      const table = page.getByRole("table", { name: "Ключи доступа" });
      await table.waitFor();
      assert.equal(await table.getByRole("button", { name: /^Отключить ключ «/ }).count(), 2);
      assert.equal(await table.getByText("Действует", { exact: true }).count(), 3);
      assert.equal(await table.locator("tbody tr[data-key-id]").last().getByText("Отключён").count(), 1);

      await page.getByRole("button", { name: "Выдать ключ" }).first().click();
      const field = page.getByLabel("Кому");
      await eventually(() => page.evaluate(() => document.activeElement?.id), "issue-key-name", "the field has the focus");
      await field.fill("  Анна   Петрова  ");
      await field.press("Enter");
      const issued = page.getByRole("dialog", { name: "Ключ для «Анна Петрова»" });
      const shownKey = await issued.getByRole("textbox", { name: "Ключ доступа" }).innerText();
      assert.match(shownKey, /^akv_[A-Za-z0-9]{46}$/);
      await issued.getByRole("button", { name: "Готово" }).click();
      assert.equal(await page.getByText(shownKey).count(), 0);
      await table.getByRole("button", { name: "Отключить ключ «Анна Петрова»" }).waitFor();
    });
  });

  it("access: a member sees only who can", async () => {
    await withPage("/access?fixture=demo&demo-me=member", {}, async ({ page }) => {
      await page.getByText("Доступы видит только владелец").waitFor();
      await page.getByText("Ключи выдаёт и отключает владелец приложения.").waitFor();
      assert.equal(await page.getByRole("table").count(), 0);
    });
  });

  it("access: a member's page never asks for the key list", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      /** @type {string[]} */
      const asked = [];
      await standIn(context, origin, (address) => {
        const path = address.pathname.replace(/^\/v1/, "");
        asked.push(path);
        return path === "/me" ? { name: "Участник", role: "member", key_id: 2, legacy: false } : null;
      });
      await page.goto(url(`/access?fixture=off&api=${encodeURIComponent(origin)}`));
      await page.getByText("Доступы видит только владелец").waitFor();
      assert.ok(asked.includes("/me"), asked.join(", "));
      assert.deepEqual(
        asked.filter((p) => p.startsWith("/access-keys")),
        [],
      );
    });
  });
}
