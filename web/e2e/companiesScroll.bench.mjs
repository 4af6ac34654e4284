// @ts-check
// Frame times while the companies of a 5,000-company dataset scroll by, in
// Chromium: `node e2e/companiesScroll.bench.mjs`. The page talks to a stand-in
// server on its own origin that answers a dataset of 5,000 companies in pages
// of 100; all 50 pages are loaded, then the grid scrolls for 600 frames.
import { figures, owner, registryPage, scrollFrames, withStandIn } from "./bench.mjs";

const members = 5000;
const states = ["found", "email_only", "review", "searched_no_data", "pending", "not_searched"];

/** @param {number} i */
const company = (i) => ({
  id: 100000 + i,
  entity_type: "legal_entity",
  jurisdiction: "RU",
  inn: String(7700000000 + i),
  ogrn: null,
  kpp: null,
  name_short: `ООО «Компания ${i}»`,
  name_full: null,
  status: "active",
  registration_date: null,
  termination_date: null,
  region: { code: "77", name: "Москва", federal_district: "Центральный" },
  legal_form: null,
  primary_okved: null,
  address: null,
  authorized_capital: null,
  latest_finance: null,
  latest_staff: { year: 2025, employee_count: i % 300 },
  sme: null,
  contacts_coverage: { mobile: i % 2 === 0, email: i % 3 === 0, telegram: false },
  enrichment_state: states[i % states.length],
  source_freshness: null,
});

/** @param {URL} url */
function answer(url) {
  const path = url.pathname.replace(/^\/v1/, "");
  if (path === "/me") return owner;
  if (path === "/datasets/1") {
    return { id: 1, name: "Пять тысяч", state: "ready", member_count: members, created_at: "2026-12-01T10:00:00Z" };
  }
  if (path === "/datasets/1/methods") return [];
  if (path === "/registry") return registryPage(url, members, company);
  return null;
}

await withStandIn(answer, async ({ page, url, api }) => {
  await page.goto(url(`/bases/detail?id=1&fixture=off&api=${api}`));
  const more = page.getByRole("button", { name: "Показать ещё" });
  const shown = page.getByText(/^Показано /);
  await shown.waitFor();
  while (await more.count()) {
    await more.click();
    await page.waitForFunction(() => !document.body.innerText.includes("Загружаю…"));
  }
  console.log((await shown.innerText()).replace(/\u00a0/g, " "));
  const { deltas, longTasks } = await scrollFrames(page, "[data-slot=companies-scroller]", 600);
  console.log(`${figures(deltas)}, long tasks over 50 ms: ${longTasks}`);
});
