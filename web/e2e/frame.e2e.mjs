// @ts-check
// The frame on the demo server in an ordinary browser: navigation, the
// connection pill, the theme, and every route's page.
import assert from "node:assert/strict";
import { it } from "node:test";
import { eventually, viewport, withPage } from "./harness.mjs";

const sections = ["Обзор", "Реестр", "Базы", "Духлес", "BotHub", "Гео сбор", "Дни рождения", "Сотрудники"];

/**
 * The navigation's entries (labels without badges) and which one is current.
 * @param {import("playwright-core").Page} page
 */
async function navigation(page) {
  await page.getByRole("navigation").getByRole("link").first().waitFor();
  return page.evaluate(() =>
    [...document.querySelectorAll("nav [data-slot=nav-link]")].map((link) => {
      const copy = /** @type {Element} */ (link.cloneNode(true));
      copy.querySelectorAll("[data-slot=nav-badge]").forEach((badge) => badge.remove());
      return { label: copy.textContent.trim(), current: link.getAttribute("aria-current") === "page" };
    }),
  );
}

// Every address names the scenario, so no page depends on an earlier one having stored it.
/** @param {string} path */
const demo = (path) => `${path}${path.includes("?") ? "&" : "?"}fixture=demo`;

/** @param {import("playwright-core").Page} page */
const pillText = (page) => page.locator("[data-slot=connection-pill]").innerText();

export function frameTests() {
  it("shows the sections in order and marks the current one by the route rule", async () => {
    await withPage("/?fixture=demo", {}, async ({ page, url }) => {
      assert.equal(await page.title(), "Tesmara");
      assert.equal(await page.getAttribute("html", "lang"), "ru");
      const shown = await navigation(page);
      assert.deepEqual(
        shown.map((entry) => entry.label),
        sections,
      );
      assert.deepEqual(
        shown.filter((entry) => entry.current).map((entry) => entry.label),
        ["Обзор"],
      );
      // Each path as the shell serves it: its own HTML file, or index.html for an unknown one.
      /** @type {[string, string | null][]} */
      const cases = [
        ["/registry/", "Реестр"],
        ["/bases/detail?id=3", "Базы"],
        ["/control", null],
        ["/registr", null],
      ];
      for (const [path, current] of cases) {
        await page.goto(url(demo(path)));
        const entries = await navigation(page);
        assert.deepEqual(
          entries.filter((entry) => entry.current).map((entry) => entry.label),
          current ? [current] : [],
          `current section on ${path}`,
        );
      }
    });
  });

  it("fits every section and its badge at the smallest window, and keeps the current one in view when narrower", async () => {
    /** @param {import("playwright-core").Page} page */
    const hidden = (page) =>
      page.evaluate(() => {
        const view = /** @type {Element} */ (document.querySelector("nav")).getBoundingClientRect();
        return [...document.querySelectorAll("nav [data-slot=nav-link]")]
          .filter((link) => {
            const box = link.getBoundingClientRect();
            return box.left < view.left - 0.5 || box.right > view.right + 0.5;
          })
          .map((link) => link.getAttribute("aria-label"));
      });
    await withPage("/staff?fixture=demo", {}, async ({ page }) => {
      const nav = page.getByRole("navigation");
      await nav.locator("[data-slot=nav-badge]").nth(1).waitFor();
      assert.equal(await nav.locator("[data-slot=nav-entries][data-dense]").count(), 0, "roomy in a wide window");
      await page.setViewportSize({ width: 1180, height: 760 });
      await eventually(() => hidden(page), [], "sections cut at 1180 px");
      for (const badge of await nav.locator("[data-slot=nav-badge]").all()) assert.ok(await badge.isVisible());
      await page.setViewportSize({ width: 900, height: 760 });
      await eventually(
        async () => (await hidden(page)).some((name) => name?.startsWith("Сотрудники")),
        false,
        "the current section in view",
      );
      await page.setViewportSize(viewport);
      await nav.locator("[data-slot=nav-entries]:not([data-dense])").waitFor();
      assert.deepEqual(await hidden(page), []);
    });
  });

  it("says «На связи» for a healthy demo, without a link", async () => {
    await withPage("/?fixture=demo", {}, async ({ page }) => {
      await eventually(() => pillText(page), "На связи", "the pill's text");
      assert.equal(await page.locator("[data-slot=connection-pill] a").count(), 0);
    });
  });

  it("says «Нет связи» offline and links to the connection page", async () => {
    await withPage("/?fixture=offline", {}, async ({ page, url }) => {
      // Before the first answer it is still checking.
      await eventually(() => pillText(page), "Нет связи", "the pill's text", 10_000);
      const link = page.locator("[data-slot=connection-pill] a");
      assert.equal(await link.getAttribute("href"), "/connection");
      assert.equal(await link.getAttribute("title"), "Подключение к серверу");
      await link.click();
      await page.getByRole("heading", { name: "Подключение", level: 1 }).waitFor();
      assert.equal(page.url(), url("/connection"));
    });
  });

  it("switches the theme from the account menu and keeps it, light from the first frame", async () => {
    await withPage("/?fixture=demo", {}, async ({ page, context }) => {
      // Nothing stored: dark, although the system prefers light.
      assert.deepEqual(await page.evaluate(() => [...document.documentElement.classList].sort()), [
        "antialiased",
        "bg-bg-canvas",
        "dark",
        "font-sans",
      ]);
      await page.getByRole("button", { name: /^Разделы и тема/ }).click();
      const themeItem = page.getByRole("menuitem", { name: /^Тема/ });
      assert.equal(await themeItem.innerText(), "Тема\nТёмная");
      await themeItem.click();
      // The menu stays open and names the new theme.
      await eventually(() => themeItem.innerText(), "Тема\nСветлая", "the theme item");
      assert.deepEqual(await page.evaluate(() => [document.documentElement.classList.contains("light"), localStorage.getItem("theme")]), [
        true,
        "light",
      ]);

      // What the root looks like when the body first exists and at the first frame.
      await context.addInitScript(() => {
        const seen = /** @type {Record<string, string>} */ ({});
        Object.defineProperty(window, "__firstLook", { value: seen });
        new MutationObserver((_, observer) => {
          // Typed as always there, the body is missing until the parser reaches it.
          if (!document.querySelector("body")) return;
          seen.classAtBody = document.documentElement.className;
          observer.disconnect();
        }).observe(document, { childList: true, subtree: true });
        requestAnimationFrame(() => {
          seen.groundAtFirstFrame = getComputedStyle(document.body).backgroundColor;
        });
      });
      await page.reload();
      await page.getByRole("navigation").waitFor();
      // The navigation can be in place before the first frame is drawn.
      await page.waitForFunction(() => window.__firstLook.groundAtFirstFrame !== undefined);
      const look = await page.evaluate(() => window.__firstLook);
      assert.equal(look.classAtBody, "bg-bg-canvas font-sans antialiased light");
      // The light canvas (the dark one is near black).
      const channels = (look.groundAtFirstFrame?.match(/\d+/g) ?? []).map(Number);
      assert.ok(channels.length === 3 && channels.every((c) => c > 200), `first frame ground ${look.groundAtFirstFrame ?? "none"}`);
      assert.equal(await page.evaluate(() => document.documentElement.style.colorScheme), "light");
    });
  });

  // Three groups, so they load side by side.
  /** @type {[string, string | RegExp][]} */
  const routes = [
    ["/", "Обзор"],
    ["/registry", "Реестр"],
    ["/bases", "Базы"],
    // A dataset's page is titled with the dataset's name.
    ["/bases/detail?id=301", "Стоматологии Москвы"],
    ["/import", "Импорт"],
    ["/control", "Под вопросом"],
    ["/dyxless", "Духлес"],
    ["/bothub", "BotHub"],
    ["/collect", "Гео сбор"],
    // A target's page is titled with its kind and city.
    ["/collect/detail?id=1", /\S/],
    ["/staff", "Сотрудники"],
    // A caller's page is titled with the caller's name.
    ["/staff/detail?id=10", /\S/],
    ["/staff/archive", "Архив"],
    ["/birthdays", "Дни рождения"],
    ["/connection", "Подключение"],
    ["/access", "Доступы"],
    ["/nowhere", "Страница не найдена"],
  ];
  for (let group = 0; group < 3; group++) {
    const mine = routes.filter((_, index) => index % 3 === group);
    it(`renders ${mine.map(([path]) => path).join(", ")} inside the frame without a console error`, async () => {
      await withPage(demo(mine[0]?.[0] ?? "/"), {}, async ({ page, url }) => {
        for (const [path, heading] of mine) {
          await page.goto(url(demo(path)));
          await page.getByRole("heading", { name: heading, level: 1 }).waitFor();
          await page.locator("[data-slot=command-center]").waitFor();
          assert.equal(await page.getByRole("main").count(), 1, `one page area on ${path}`);
        }
        // Let the last page's first polls answer before the console is judged.
        await eventually(() => pillText(page), "На связи", "the pill's text");
      });
    });
  }

  it("skips the navigation and the launches with the first Tab, into the page", async () => {
    await withPage("/registry?fixture=demo", {}, async ({ page }) => {
      await page.getByRole("heading", { name: "Реестр", level: 1 }).waitFor();
      await page.keyboard.press("Tab");
      const skip = page.getByRole("link", { name: "Перейти к содержимому" });
      assert.equal(await skip.evaluate((link) => link === document.activeElement), true, "the skip link takes the first Tab");
      const box = await skip.boundingBox();
      assert.ok(box && box.width > 40 && box.height > 16, `the focused skip link is visible: ${JSON.stringify(box)}`);
      await page.keyboard.press("Enter");
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), "MAIN");
      await page.keyboard.press("Tab");
      assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest("main"))), true, "the next Tab stays in the page");
      assert.equal(await skip.boundingBox().then((b) => (b?.width ?? 0) <= 1), true, "the skip link hides again");
    });
  });
}
