// @ts-check
// The pass-on dialog of a pool pack with thousands of callers, by keyboard alone, against a
// stand-in server whose transfer answers the test holds: only the rows in view are drawn, a
// caller far down the list is chosen with the keys, the busy submit keeps the keyboard's place,
// a refusal in Russian takes the focus inside the dialog, and a second try hands the pack over.
import assert from "node:assert/strict";
import { it } from "node:test";
import { standIn } from "./bench.mjs";
import { eventually, withPage } from "./harness.mjs";
import { callerId, callerName, passOnServer, poolPackId, poolPackName } from "./passOnPage.mjs";
import { key } from "./session.mjs";

const callers = 4000;
// A loaded machine needs a while to parse and draw thousands of callers.
const slow = 60_000;

/** @param {import("playwright-core").Locator} locator */
const focused = (locator) => locator.evaluate((element) => element === document.activeElement, undefined, { timeout: 5000 });

export function staffPassOnTests() {
  it("staff pass-on dialog with thousands of callers draws only the rows in view and hands a pack to one far down by keyboard", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      await standIn(context, origin, passOnServer(callers));
      /** @type {{ body: unknown, answer: (status: number, body: unknown) => Promise<void> }[]} */
      const held = [];
      // Registered after the stand-in, so it answers the transfers first.
      await context.route(`${origin}/v1/staff/packs/*/transfer`, (route) => {
        held.push({
          body: route.request().postDataJSON(),
          answer: (status, body) => route.fulfill({ status, contentType: "application/json", body: JSON.stringify(body) }),
        });
      });
      const next = async () => {
        await eventually(() => held.length > 0, true, "a transfer request", slow);
        return /** @type {(typeof held)[number]} */ (held.shift());
      };

      await page.goto(url(`/staff?fixture=off&api=${encodeURIComponent(origin)}`));
      const opener = page.getByRole("button", { name: `Выдать «${poolPackName}»` });
      await opener.waitFor({ timeout: slow });
      await opener.focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Выдать базу" });
      const filter = dialog.getByRole("combobox", { name: "Найти сотрудника" });
      await filter.waitFor({ timeout: slow });
      await eventually(() => focused(filter), true, "the keyboard in the filter field");
      const options = dialog.getByRole("listbox", { name: "Кому" }).getByRole("option");
      await options.first().waitFor();
      const drawn = await options.count();
      assert.ok(drawn > 0 && drawn < 60, `only the rows in view are drawn, not ${drawn}`);

      // Every fourth caller is blocked and cannot take the pack: the last receivers are 3996,
      // 3997 and 3998.
      const far = 3996;
      await page.keyboard.press("End");
      await page.keyboard.press("ArrowUp");
      await page.keyboard.press("ArrowUp");
      await page.keyboard.press("Enter");
      const chosen = dialog.getByRole("option", { selected: true });
      await eventually(() => chosen.count(), 1, "one chosen receiver");
      assert.match(await chosen.innerText(), new RegExp(`^${callerName(far)}\\b`));
      assert.equal(await filter.getAttribute("aria-activedescendant"), await chosen.getAttribute("id"));

      // Typing narrows the list without changing the choice (the chosen row is now out of view;
      // the request below says who stays chosen).
      await page.keyboard.type("номер 39");
      await eventually(
        () =>
          options
            .first()
            .innerText()
            .then((text) => text.startsWith(callerName(39))),
        true,
        "the typed caller first",
      );

      const submit = dialog.getByRole("button", { name: "Выдать", exact: true });
      await tabToAndPress(page, submit);
      const first = await next();
      assert.deepEqual(first.body, { caller_id: callerId(far) });
      const busy = dialog.getByRole("button", { name: "Минутку…" });
      await eventually(() => busy.getAttribute("aria-disabled"), "true", "the busy submit");
      assert.ok(await focused(busy), "the busy submit keeps the keyboard's place");
      await page.keyboard.press("Enter");
      await page.keyboard.press("Escape");
      assert.equal(held.length, 0, "a second Enter sends nothing");

      await first.answer(409, { detail: "Сотрудник уже на паузе" });
      const refusal = dialog.getByText("Сотрудник уже на паузе");
      await refusal.waitFor();
      await eventually(() => focused(refusal), true, "the refusal takes the focus inside the dialog");

      await tabToAndPress(page, submit);
      const second = await next();
      // The choice is kept through the refusal.
      assert.deepEqual(second.body, { caller_id: callerId(far) });
      await second.answer(200, { id: poolPackId });
      await page.getByText(`База у сотрудника «${callerName(far)}»`).waitFor();
      await dialog.waitFor({ state: "detached" });
    });
  });
}

/**
 * Presses Tab until `target` has the focus, then Enter.
 * @param {import("playwright-core").Page} page
 * @param {import("playwright-core").Locator} target
 */
async function tabToAndPress(page, target) {
  for (let press = 0; press < 10 && !(await focused(target)); press += 1) await page.keyboard.press("Tab");
  assert.ok(await focused(target), `Tab reaches ${String(target)}`);
  await page.keyboard.press("Enter");
}
