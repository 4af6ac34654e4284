// @ts-check
// The give-pack and add-caller dialogs by keyboard alone, against the demo server on loopback
// whose create answers the test holds: while the server is slow the keyboard's place stays on
// the busy submit, a second Enter sends nothing, a refusal in Russian takes the focus to its
// own line inside the dialog, and a success to the result, then back to the opener.
import assert from "node:assert/strict";
import { after, before, it } from "node:test";
import { eventually, withPage } from "./harness.mjs";
import { apiQuery, startDemoServer } from "./loopbackDemo.mjs";
import { key } from "./session.mjs";

// A loaded machine needs a while for a page on a second server.
const slow = 60_000;

/**
 * @typedef {object} Held a create the page sent, not yet answered
 * @property {() => Promise<void>} pass hand it to the demo server and give its answer
 * @property {(detail: string) => Promise<void>} refuse answer 409 with this text
 */

/**
 * Sends the page's server requests to the demo server, except every POST to `path`: that one
 * waits until the test answers it.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} pageOrigin
 * @param {string} upstream
 * @param {string} path
 */
async function holdCreates(context, pageOrigin, upstream, path) {
  /** @type {Held[]} */
  const held = [];
  let sent = 0;
  await context.route(`${pageOrigin}/v1/**`, async (route) => {
    const request = route.request();
    const address = new URL(request.url());
    const pass = async () => {
      const response = await route.fetch({
        url: `${upstream}${address.pathname}${address.search}`,
        headers: { ...request.headers(), authorization: `Bearer ${key}` },
      });
      await route.fulfill({ response });
    };
    if (request.method() !== "POST" || address.pathname.replace(/^\/v1/, "") !== path) return pass();
    sent += 1;
    held.push({
      pass,
      refuse: (detail) => route.fulfill({ status: 409, contentType: "application/json", body: JSON.stringify({ detail }) }),
    });
  });
  return {
    sent: () => sent,
    /** The next create the page sent, once it has come. */
    next: async () => {
      await eventually(() => held.length > 0, true, `a POST to ${path}`, slow);
      return /** @type {Held} */ (held.shift());
    },
    stop: () => context.unrouteAll({ behavior: "ignoreErrors" }),
  };
}

/** @param {import("playwright-core").Locator} locator */
const focused = (locator) => locator.evaluate((element) => element === document.activeElement, undefined, { timeout: 5000 });

/**
 * Presses Tab (or Shift+Tab) until `target` has the focus.
 * @param {import("playwright-core").Page} page
 * @param {import("playwright-core").Locator} target
 */
async function tabTo(page, target, back = false) {
  await target.waitFor();
  for (let press = 0; press < 80; press += 1) {
    if (await focused(target)) return;
    await page.keyboard.press(back ? "Shift+Tab" : "Tab");
  }
  assert.fail(`Tab never reached ${String(target)}`);
}

/**
 * Notes in the page every moment the focus is outside the open dialog (on the page body
 * included): on each focus change, each change of the page and each frame, until disarmed.
 * @param {import("playwright-core").Page} page
 */
async function watchFocus(page) {
  await page.evaluate(() => {
    /** @type {string[]} */
    const left = [];
    let armed = true;
    const check = () => {
      const dialog = document.querySelector("[role=dialog]");
      const active = document.activeElement;
      if (!armed || !dialog || (active && dialog.contains(active))) return;
      const where = active === null || active === document.body ? "body" : active.outerHTML.slice(0, 120);
      if (left.at(-1) !== where) left.push(where);
    };
    // Looked at once the task is done: in the middle of a focus move the body has the focus.
    const soon = () => setTimeout(check, 0);
    document.addEventListener("focusout", soon, true);
    new MutationObserver(soon).observe(document.body, { subtree: true, childList: true, attributes: true });
    const frame = () => {
      check();
      if (armed) requestAnimationFrame(frame);
    };
    frame();
    window.__focusLeft = () => left.slice();
    window.__stopFocusWatch = () => {
      armed = false;
    };
  });
}

/** @param {import("playwright-core").Locator} locator */
const text = async (locator) => (await locator.innerText()).replace(/\s+/g, " ").trim();

/** @param {import("playwright-core").Page} page */
const focusLeft = (page) => page.evaluate(() => window.__focusLeft());

/**
 * What has the focus: its role, its data-slot, its text, and whether it is in the dialog.
 * @param {import("playwright-core").Page} page
 */
const activeInDialog = (page) =>
  page.evaluate(() => {
    const active = document.activeElement;
    const dialog = document.querySelector("[role=dialog]");
    return {
      inDialog: Boolean(active && dialog?.contains(active)),
      role: active?.getAttribute("role") ?? null,
      slot: active?.getAttribute("data-slot") ?? null,
      text: (active?.textContent ?? "").replace(/\s+/g, " ").trim(),
    };
  });

/**
 * While a create is held (the dialog's fields locked): the submit keeps the focus and reads
 * busy, and a second Enter sends nothing (the count is checked once the page has settled).
 * @param {import("playwright-core").Page} page
 * @param {import("playwright-core").Locator} submit the busy submit
 * @param {import("playwright-core").Locator} locked a field locked while the create runs
 */
async function staysOnBusySubmit(page, submit, locked) {
  await eventually(() => locked.isDisabled(), true, "the fields locked while the create runs", slow);
  assert.deepEqual(await focusLeft(page), [], "the focus left the dialog while the server was slow");
  assert.equal(await focused(submit), true, "the busy submit keeps the focus");
  assert.equal(await submit.getAttribute("aria-disabled"), "true", "the submit reads busy");
  await page.keyboard.press("Enter");
  assert.equal(await focused(submit), true, "a second Enter leaves the focus on the busy submit");
  assert.deepEqual(await focusLeft(page), [], "the focus left the dialog while the server was slow");
}

export function staffDialogTests() {
  /** @type {Awaited<ReturnType<typeof startDemoServer>> | null} */
  let demo = null;
  before(async () => {
    demo = await startDemoServer();
  });
  after(() => demo?.stop());

  it("gives to the pool by keyboard: the focus stays on the busy submit, goes to the refusal, then to the result", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    // A refused request is a console error of the browser's own.
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const creates = await holdCreates(context, origin, upstream, "/staff/packs");
      try {
        await page.goto(url(`/staff?${apiQuery(origin)}`));
        const opener = page.getByRole("button", { name: "Выдать базу", exact: true });
        await opener.waitFor({ timeout: slow });
        await tabTo(page, opener);
        await page.keyboard.press("Enter");

        const dialog = page.getByRole("dialog", { name: "Выдать базу" });
        const submit = dialog.getByRole("button", { name: /^В общий пул \d/ });
        await eventually(() => submit.isEnabled(), true, "the give button once the preview is in", slow);
        const reason = dialog.getByRole("textbox", { name: /^Повод для звонка/ });
        await tabTo(page, reason);
        await page.keyboard.type("Перезвонить после праздников");
        await tabTo(page, submit);
        await watchFocus(page);
        await page.keyboard.press("Enter");

        const refused = await creates.next();
        await staysOnBusySubmit(page, submit, reason);
        const refusal = "Эти клиенты уже в работе у другого сотрудника — обновите выбор";
        await refused.refuse(refusal);
        await eventually(
          () => activeInDialog(page),
          { inDialog: true, role: "alert", slot: null, text: refusal },
          "the refusal has the focus",
        );
        assert.equal(await reason.inputValue(), "Перезвонить после праздников");

        await eventually(() => submit.isEnabled(), true, "the give button after the refusal", slow);
        await tabTo(page, submit);
        await page.keyboard.press("Enter");
        const given = await creates.next();
        await staysOnBusySubmit(page, submit, reason);
        await given.pass();
        await eventually(
          async () => {
            const active = await activeInDialog(page);
            return active.inDialog && active.slot === "give-pack-result" && /^Выдано \d/.test(active.text);
          },
          true,
          "the result has the focus",
          slow,
        );
        assert.deepEqual(await focusLeft(page), [], "the focus left the dialog");

        await page.evaluate(() => window.__stopFocusWatch());
        const done = page.getByRole("dialog", { name: "База выдана" });
        await tabTo(page, done.getByRole("button", { name: "Готово" }));
        await page.keyboard.press("Enter");
        await done.waitFor({ state: "detached" });
        await eventually(() => focused(opener), true, "the opener has the focus again");
        assert.equal(creates.sent(), 2, "a create for each Enter that was not on a busy submit");
      } finally {
        await creates.stop();
      }
    });
  });

  it("adds a caller by keyboard: the focus stays on «Минутку…», goes to the refusal, then to the invitation", async () => {
    const upstream = /** @type {NonNullable<typeof demo>} */ (demo).origin;
    await withPage("/", { allowConsoleErrors: true }, async ({ page, context, url }) => {
      const origin = new URL(url("/")).origin;
      const creates = await holdCreates(context, origin, upstream, "/staff/callers");
      try {
        await page.goto(url(`/staff?${apiQuery(origin)}`));
        const opener = page.getByRole("button", { name: "Добавить сотрудника" }).first();
        await opener.waitFor({ timeout: slow });
        await tabTo(page, opener);
        await page.keyboard.press("Enter");

        const dialog = page.getByRole("dialog", { name: "Новый сотрудник" });
        const field = dialog.getByRole("textbox", { name: /@имя или ссылка/ });
        await eventually(() => focused(field), true, "the user name field has the focus");
        await page.keyboard.type("@focus_taken_77");
        await dialog.getByText("Бот узнает сотрудника по @focus_taken_77").waitFor();
        await watchFocus(page);
        // Enter in the field sends the form.
        await page.keyboard.press("Enter");

        const submit = dialog.locator("button[type=submit]");
        const refused = await creates.next();
        await staysOnBusySubmit(page, submit, field);
        assert.equal(await text(submit), "Минутку…");
        const refusal = "Сотрудник @focus_taken_77 уже добавлен";
        await refused.refuse(refusal);
        await eventually(
          () => activeInDialog(page),
          { inDialog: true, role: "alert", slot: null, text: refusal },
          "the refusal has the focus",
        );
        assert.equal(await field.inputValue(), "@focus_taken_77");

        await tabTo(page, field, true);
        await page.keyboard.press("ControlOrMeta+A");
        await page.keyboard.type("@focus_fresh_77");
        await tabTo(page, dialog.getByRole("button", { name: "Добавить" }));
        await page.keyboard.press("Enter");
        const added = await creates.next();
        await staysOnBusySubmit(page, submit, field);
        await added.pass();
        const invited = page.getByRole("dialog", { name: "Приглашение готово" });
        await invited.waitFor({ timeout: slow });
        await eventually(
          async () => {
            const active = await activeInDialog(page);
            return active.inDialog && active.slot === "add-caller-result" && active.text.includes("@focus_fresh_77");
          },
          true,
          "the invitation has the focus",
          slow,
        );
        assert.deepEqual(await focusLeft(page), [], "the focus left the dialog");

        await page.evaluate(() => window.__stopFocusWatch());
        await tabTo(page, invited.getByRole("button", { name: "Готово" }));
        await page.keyboard.press("Enter");
        await invited.waitFor({ state: "detached" });
        await eventually(() => focused(opener), true, "the opener has the focus again");
        assert.equal(creates.sent(), 2, "a create for each Enter that was not on a busy submit");
      } finally {
        await creates.stop();
      }
    });
  });
}
