// @ts-check
// The connection page on the demo server, in a browser and inside the fake shell.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, shellCalls, withPage } from "./harness.mjs";
import { withFrozenClock } from "./overview.e2e.mjs";
import { baseUrl, key, signedIn } from "./session.mjs";

export function connectionTests() {
  it("connection: in a browser the status shows and the form is read-only", async () => {
    await withPage("/connection?fixture=demo", {}, async ({ page }) => {
      await page
        .locator("[data-slot=connection-status]")
        .getByText(/^На связи · проверено в \d\d:\d\d$/)
        .waitFor();
      assert.equal(await page.getByLabel("Адрес").isDisabled(), true);
      assert.equal(await page.getByLabel("Ключ доступа").isDisabled(), true);
      await page.getByText("Изменить можно в приложении").waitFor();
      const rows = await page.locator("[data-slot=usage-row] dd").allInnerTexts();
      assert.equal(rows.length, 2);
      for (const text of rows) assert.match(text, /^занято \d+%$/);
    });
  });

  it("connection: saving in the shell sends trimmed values and empties the key", async () => {
    const shell = { ...signedIn, settings_set: { value: { baseUrl: "https://new.example", hasToken: true } } };
    await withPage("/connection?fixture=demo", { shell }, async ({ page }) => {
      const address = page.getByLabel("Адрес");
      await eventually(() => address.inputValue(), baseUrl, "stored address");
      await address.fill("  https://new.example  ");
      await page.getByLabel("Ключ доступа").fill(`  ${key}  `);
      await page.getByRole("button", { name: "Сохранить и проверить" }).click();
      await page.getByText("Сервер на связи, ключ принят").waitFor();
      assert.equal(await page.getByLabel("Ключ доступа").inputValue(), "");
      const sets = (await shellCalls(page)).filter((c) => c.cmd === "settings_set");
      assert.deepEqual(
        sets.map((c) => c.args),
        [{ baseUrl: "https://new.example", token: key }],
      );
      await page.getByRole("button", { name: "Сохранить и проверить" }).click();
      await eventually(
        async () => (await shellCalls(page)).filter((c) => c.cmd === "settings_set").map((c) => c.args.token),
        [key, null],
        "an empty key is sent as null",
      );
    });
  });

  it("connection: the installation report follows only a save with a key; a refusal keeps the address", async () => {
    const status = { status: "ok", database_ready: true, checked_at: "2026-12-16T09:05:00Z", disk: null, memory: { used_percent: 90 } };
    const me = { name: "Владелец", role: "owner", key_id: 1, legacy: false };
    const shell = {
      ...signedIn,
      api_request: { value: { status: 200, body: JSON.stringify({ ...status, ...me }) } },
      settings_set: [
        { value: { baseUrl, hasToken: true } },
        { value: { baseUrl, hasToken: true } },
        { error: "Адрес должен начинаться с https://" },
      ],
      install_ping: { value: null },
    };
    await withPage("/connection?fixture=off", { shell }, async ({ page }) => {
      const pings = async () => (await shellCalls(page)).filter((c) => c.cmd === "install_ping").length;
      const save = page.getByRole("button", { name: "Сохранить и проверить" });
      await page.locator("[data-slot=usage-row][data-warn]").getByText("занято 90%").waitFor();
      const before = await pings();
      await save.click();
      await page.getByText("Сервер на связи, ключ принят").waitFor();
      assert.equal(await pings(), before);
      await page.getByLabel("Ключ доступа").fill(key);
      await save.click();
      await eventually(pings, before + 1, "a report after a save with a key");
      await page.getByLabel("Адрес").fill("http://plain.example");
      await save.click();
      await page.getByText("Адрес должен начинаться с https://").waitFor();
      assert.equal(await page.getByLabel("Адрес").inputValue(), "http://plain.example");
    });
  });

  it("connection offline: «Диск и память» shows the failure, and its «Повторить» reads «Минутку…» in place", async () => {
    await withPage("/connection?fixture=offline", {}, async ({ page, url }) => {
      const stepUntil = await withFrozenClock(page, url("/connection?fixture=offline"));
      const usage = page.locator("[data-slot=card]").filter({ has: page.getByRole("heading", { name: "Диск и память" }) });
      await stepUntil(async () => (await usage.getByText("Нет связи с сервером").count()) === 1, "the card's failure");
      assert.equal(await page.locator("[data-slot=connection-status]").innerText(), "Нет связи");
      await usage.getByRole("button", { name: "Повторить" }).click();
      // The query cache tells the page on a zero timeout: let it pass, far short of the answer.
      await page.clock.runFor(20);
      const busy = usage.getByRole("button", { name: "Минутку…" });
      await busy.waitFor();
      assert.equal(await busy.isDisabled(), true);
      for (let step = 0; step < 5; step++) {
        assert.equal(await usage.getByText("Нет связи с сервером").count(), 1, "the failure stays");
        assert.equal(await usage.locator("[aria-busy=true]:not([data-slot=button])").count(), 0, "no placeholders");
        assert.equal(await page.locator("[data-slot=connection-status]").count(), 1, "the header keeps its line");
        await page.clock.runFor(200);
      }
      await stepUntil(async () => (await usage.getByRole("button", { name: "Повторить" }).count()) === 1, "the retry settled");
    });
  });

  it("connection: each usage row's list holds only its term and value", async () => {
    await withPage("/connection?fixture=demo", {}, async ({ page }) => {
      await page.locator("[data-slot=usage-row] dd").first().waitFor();
      const children = await page.locator("dl").evaluateAll((lists) => lists.map((dl) => [...dl.children].map((c) => c.tagName)));
      assert.deepEqual(children, [
        ["DT", "DD"],
        ["DT", "DD"],
      ]);
    });
  });
}
