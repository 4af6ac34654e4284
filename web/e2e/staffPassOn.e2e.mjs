// @ts-check
// The pass-on dialog of a pool pack with thousands of callers, by keyboard alone, against a
// stand-in server whose transfer answers the test holds: only the rows in view are drawn, a
// caller far down the list is chosen with the keys, the busy submit keeps the keyboard's place,
// a refusal in Russian takes the focus inside the dialog, and a second try hands the pack over.
import assert from "node:assert/strict";
import { it } from "node:test";
import { standIn } from "./bench.mjs";
import { eventually, withPage } from "./harness.mjs";
import { callerId, callerName, givePackServer, givePreview, passOnServer, poolPackId, poolPackName } from "./passOnPage.mjs";
import { key } from "./session.mjs";
import { typeKeys } from "./typing.mjs";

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

export function staffGivePackTests() {
  it("give-pack dialog with thousands of callers fits a low window, draws only the rows in view and gives to callers found by typing", async () => {
    await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
      const window = { width: 1440, height: 600 };
      await page.setViewportSize(window);
      const origin = new URL(url("/")).origin;
      await standIn(context, origin, givePackServer(callers));
      /** @type {{ caller_ids: number[] }[]} */
      const previews = [];
      /** @type {{ body: { caller_ids: number[] }, answer: () => Promise<void> }[]} */
      const creates = [];
      // Registered after the stand-in, so they answer the preview and the give first.
      /** @param {import("playwright-core").Route} route */
      const bodyOf = (route) => {
        /** @type {unknown} */
        const body = route.request().postDataJSON();
        return /** @type {{ caller_ids: number[] }} */ (body);
      };
      await context.route(`${origin}/v1/staff/packs/preview`, (route) => {
        const body = bodyOf(route);
        previews.push(body);
        return route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify(givePreview(body.caller_ids)) });
      });
      await context.route(`${origin}/v1/staff/packs`, (route) => {
        if (route.request().method() !== "POST") return route.fallback();
        const body = bodyOf(route);
        creates.push({
          body,
          answer: () =>
            route.fulfill({
              status: 200,
              contentType: "application/json",
              body: JSON.stringify({
                packs: body.caller_ids.map((id, i) => ({
                  id: 30000 + i,
                  caller_id: id,
                  caller_name: callerName(id - 1000),
                  lead_count: 60,
                  name: "Стоматологии · Москва",
                })),
                preview: givePreview(body.caller_ids),
              }),
            }),
        });
      });

      await page.goto(url(`/staff?fixture=off&api=${encodeURIComponent(origin)}`));
      const opener = page.getByRole("button", { name: "Выдать базу", exact: true });
      await page.locator("[data-slot=caller-row]").first().waitFor({ timeout: slow });
      await opener.focus();
      await page.keyboard.press("Enter");
      const dialog = page.getByRole("dialog", { name: "Выдать базу" });
      const filter = dialog.getByRole("combobox", { name: "Найти сотрудника" });
      await filter.waitFor({ timeout: slow });
      const submit = dialog.getByRole("button", { name: /^(Выдать|В общий пул)/ });
      const receivers = dialog.locator("[role=option], [role=checkbox]");
      await receivers.first().waitFor();
      const drawn = await receivers.count();
      assert.ok(drawn > 0 && drawn < 200, `only the rows in view are drawn, not ${drawn}`);
      const inWindow = async () => {
        const box = await dialog.boundingBox();
        const button = await submit.boundingBox();
        return {
          dialog: box !== null && box.y >= 0 && box.y + box.height <= window.height,
          submit: button !== null && button.y >= 0 && button.y + button.height <= window.height,
        };
      };
      assert.deepEqual(await inWindow(), { dialog: true, submit: true }, "the dialog and its submit within the window");

      // Two callers far down, found by typing at a person's pace and chosen with Enter.
      const far = [3998, 3997];
      for (const number of far) {
        const text = `номер ${number}`;
        for (let press = 0; press < 20 && !(await focused(filter)); press += 1) await page.keyboard.press("Tab");
        await page.keyboard.press("Control+A");
        await typeKeys(page, text, 40);
        await eventually(() => filter.inputValue(), text, "the filter holds all that was typed");
        await eventually(
          () =>
            dialog
              .getByRole("option")
              .first()
              .innerText()
              .then((shown) => /^\D*\d+/.exec(shown)?.[0]),
          callerName(number),
          "the typed caller first",
        );
        await page.keyboard.press("Enter");
        await eventually(() => dialog.getByRole("option", { selected: true }).count(), 1, `${callerName(number)} chosen`);
      }
      await dialog.getByText("Поровну между выбранными — у каждого и мобильные, и городские").waitFor();
      const chosenIds = far.map(callerId).sort((a, b) => a - b);
      await eventually(() => previews.at(-1)?.caller_ids, chosenIds, "the preview asked for the chosen callers", slow);
      await submit.filter({ hasText: "Выдать 120" }).waitFor({ timeout: slow });
      assert.deepEqual(await inWindow(), { dialog: true, submit: true }, "the dialog and its submit still within the window");

      await tabToAndPress(page, submit);
      await eventually(() => creates.length, 1, "one give", slow);
      const give = /** @type {(typeof creates)[number]} */ (creates[0]);
      assert.deepEqual(give.body.caller_ids, chosenIds);
      await give.answer();
      await page.getByRole("dialog", { name: "База выдана" }).getByText("Выдано 120 номеров").waitFor();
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
