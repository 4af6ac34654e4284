// @ts-check
// Frame times while the companies of a 5,000-company dataset scroll by, in
// Chromium: `node e2e/companiesScroll.bench.mjs`. The page talks to a stand-in
// server on its own origin that answers a dataset of 5,000 companies in pages
// of 100; all 50 pages are loaded, then the grid scrolls for 600 frames.
import { figures, scrollFrames, standIn } from "./bench.mjs";
import { setUp, tearDown, withPage } from "./harness.mjs";

const members = 5000;
const key = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";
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
  if (path === "/me") return { name: "Владелец", role: "owner", key_id: 1, legacy: false };
  if (path === "/datasets/1") {
    return { id: 1, name: "Пять тысяч", state: "ready", member_count: members, created_at: "2026-12-01T10:00:00Z" };
  }
  if (path === "/datasets/1/methods") return [];
  if (path === "/registry") {
    const from = Number(url.searchParams.get("cursor") ?? 0);
    const to = Math.min(members, from + Number(url.searchParams.get("limit") ?? 100));
    return { items: Array.from({ length: to - from }, (_, k) => company(from + k)), next_cursor: to < members ? String(to) : null };
  }
  return null;
}

await setUp();
try {
  await withPage("/", { allowConsoleErrors: true, session: { "arkvel.fixture.key": key } }, async ({ page, context, url }) => {
    const origin = new URL(url("/")).origin;
    await standIn(context, origin, answer);
    await page.goto(url(`/bases/detail?id=1&fixture=off&api=${encodeURIComponent(origin)}`));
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
} finally {
  await tearDown();
}
