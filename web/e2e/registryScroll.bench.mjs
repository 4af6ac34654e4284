// @ts-check
// The register's frame times in Chromium at 1440×900: `node e2e/registryScroll.bench.mjs`.
// A stand-in server on the page's own origin answers a register of 12,480 companies in pages
// of 100. Reports how long the first rows take to appear after their answer arrived, the frame
// times and long tasks while every row scrolls by, and the frame times while a search is typed.
import { figures, owner, registryPage, scrollFrames, withStandIn } from "./bench.mjs";

const total = 12480;
const states = ["found", "email_only", "review", "searched_no_data", "pending", "not_searched"];
const regions = [
  { code: "77", name: "Москва", federal_district: "Центральный" },
  { code: "78", name: "Санкт-Петербург", federal_district: "Северо-Западный" },
  { code: "66", name: "Свердловская область", federal_district: "Уральский" },
];

/** @param {number} i */
const company = (i) => ({
  id: 100000 + i,
  entity_type: "legal_entity",
  jurisdiction: "RU",
  inn: String(7700000000 + i),
  ogrn: null,
  kpp: null,
  name_short: `ООО «Компания с довольно длинным названием номер ${i}»`,
  name_full: `Общество с ограниченной ответственностью «Компания с довольно длинным названием номер ${i}»`,
  status: "active",
  registration_date: "2012-03-14",
  termination_date: null,
  region: regions[i % regions.length],
  legal_form: null,
  primary_okved: { code: "62.01", name: "Разработка компьютерного программного обеспечения" },
  address: null,
  authorized_capital: null,
  latest_finance: { year: 2025, revenue: 1000000 + i * 1375, net_profit: null },
  latest_staff: { year: 2025, employee_count: i % 300 },
  sme: null,
  contacts_coverage: { mobile: i % 2 === 0, email: i % 3 === 0, telegram: false },
  enrichment_state: states[i % states.length],
  source_freshness: null,
});

const summary = {
  total,
  with_mobile: total / 2,
  with_email: total / 3,
  with_telegram: 0,
  unique_current_people: total,
  latest_source_at: null,
  with_mobile_percent: 50,
  with_email_percent: 33.3,
};

/** @param {URL} url */
function answer(url) {
  const path = url.pathname.replace(/^\/v1/, "");
  if (path === "/me") return owner;
  if (path === "/registry/summary") return summary;
  if (path === "/registry") return registryPage(url, total, company);
  return null;
}

await withStandIn(answer, async ({ page, url, api }) => {
  // Times on the page's own clock: when the first register answer ended, when a row appeared.
  await page.addInitScript(() => {
    const marks = /** @type {{ answer?: number, rows?: number }} */ ({});
    Object.assign(window, { benchMarks: marks });
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        const timing = /** @type {PerformanceResourceTiming} */ (entry);
        if (marks.answer === undefined && /\/v1\/registry\?/.test(timing.name)) marks.answer = timing.responseEnd;
      }
    }).observe({ type: "resource", buffered: true });
    new MutationObserver((_, observer) => {
      if (document.querySelector("[data-slot=registry-row]")) {
        marks.rows = performance.now();
        observer.disconnect();
      }
    }).observe(document, { childList: true, subtree: true });
  });
  await page.goto(url(`/registry?fixture=off&api=${api}`));
  await page.locator("[data-slot=registry-row]").first().waitFor();
  const marks = await page.evaluate(
    () => /** @type {{ benchMarks: { answer: number, rows: number } }} */ (/** @type {unknown} */ (window)).benchMarks,
  );
  console.log(`first rows on screen ${(marks.rows - marks.answer).toFixed(0)} ms after the answer ended`);

  // Every page loaded: keep scrolling to the end until the last row is in.
  const scroller = page.locator("[data-slot=registry-scroller]");
  const lastRow = page.locator(`[data-slot=registry-row][data-id="${100000 + total - 1}"]`);
  while (!(await lastRow.count())) {
    await scroller.evaluate((el) => {
      el.scrollTop = el.scrollHeight;
    });
    await page.waitForFunction(() => !document.querySelector("[data-slot=registry-more]")?.textContent.includes("Загружаю"));
  }

  const { deltas, longTasks } = await scrollFrames(page, "[data-slot=registry-scroller]", 1200);
  console.log(`scrolling ${total} rows: ${figures(deltas)}, long tasks over 50 ms: ${longTasks}`);

  // Typing: frame times from the first key until the 300 ms wait has passed.
  await page.evaluate(() => {
    const deltas = /** @type {number[]} */ ([]);
    Object.assign(window, { typingFrames: deltas, typingOn: true });
    let last = performance.now();
    const tick = (/** @type {number} */ now) => {
      deltas.push(now - last);
      last = now;
      if (/** @type {{ typingOn: boolean }} */ (/** @type {unknown} */ (window)).typingOn) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.getByRole("searchbox").pressSequentially("Компания номер 12", { delay: 60 });
  await page.waitForTimeout(300);
  const typing = await page.evaluate(() => {
    const w = /** @type {{ typingOn: boolean, typingFrames: number[] }} */ (/** @type {unknown} */ (window));
    w.typingOn = false;
    return w.typingFrames.slice(1);
  });
  console.log(`typing: ${figures(typing)}`);
});
