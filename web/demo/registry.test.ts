// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CursorPage, Organization, OrganizationCard, RegistrySummary } from "../lib/records";
import { okvedCodes, okvedParent } from "./classifiers";
import { DemoHarness, errorParts } from "./demoHarness";
import { universe } from "./registry";

// Each test file builds the 12480 sample companies afresh; a busy machine needs the time.
beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-03-10T09:00:00Z") });
});

afterEach(() => {
  vi.useRealTimers();
});

type Page = CursorPage<Organization>;

async function allPages(h: DemoHarness, query: Record<string, string | number | boolean | string[]>) {
  const ids: number[] = [];
  let cursor: string | null = null;
  for (let i = 0; i < 200; i++) {
    const page: Page = await h.get<Page>("/registry", { ...query, cursor });
    ids.push(...page.items.map((o) => o.id));
    cursor = page.next_cursor;
    if (cursor === null) return ids;
  }
  throw new Error("no last page");
}

describe("register pages", () => {
  it("walks the filtered universe in pages, the last cursor null and the total null", async () => {
    const h = new DemoHarness();
    const query = { okved: ["62"], enrichment_state: ["found", "not_searched"], limit: 37 };
    const expected = universe()
      .filter((c) => c.org.primary_okved?.code.startsWith("62.") && ["found", "not_searched"].includes(c.org.enrichment_state))
      .map((c) => c.n);
    expect(expected.length).toBeGreaterThan(37);
    expect(await allPages(h, query)).toEqual(expected);
    expect((await h.get<Page>("/registry", query)).total).toBeNull();
  });

  it.each([
    ["search text in the INN", (c: Organization) => ({ q: c.inn ?? "" })],
    ["search text in the name, any case", (c: Organization) => ({ q: (c.name_short ?? "").slice(5, 12).toUpperCase() })],
    ["region and entity type", (c: Organization) => ({ region: [c.region?.code ?? ""], entity_type: [c.entity_type] })],
    ["registration dates", (c: Organization) => ({ registered_from: c.registration_date ?? "", registered_to: c.registration_date ?? "" })],
  ])("finds a company by %s", async (_, queryOf) => {
    const h = new DemoHarness();
    const company = universe()[42]?.org as Organization;
    const ids = await allPages(h, { ...queryOf(company), limit: 500 });
    expect(ids).toContain(company.id);
  });

  it("treats a company without the figure as outside an employee or revenue bound", async () => {
    const h = new DemoHarness();
    const ids = new Set(await allPages(h, { employees_min: 0, limit: 500 }));
    for (const { org } of universe().slice(0, 300)) {
      expect(ids.has(org.id)).toBe(org.latest_staff?.employee_count != null);
    }
  });

  it("answers after 180 ms, or 700 ms with a search text", async () => {
    const h = new DemoHarness();
    const plain = h.request("GET", "/registry");
    expect(await h.stillPending(plain, 299)).toBe(true);
    expect(await h.stillPending(plain, 1)).toBe(false);
    const searched = h.request("GET", "/registry", { query: { q: "ооо" } });
    expect(await h.stillPending(searched, 819)).toBe(true);
    expect(await h.stillPending(searched, 1)).toBe(false);
  });

  it("fails the second cursor request and its repeat offline, then recovers (page-error)", async () => {
    const h = new DemoHarness({ switches: { "demo-registry": "page-error" } });
    const first = await h.get<Page>("/registry");
    const second = await h.get<Page>("/registry", { cursor: first.next_cursor });
    const outcomes: string[] = [];
    for (let i = 0; i < 3; i++) {
      try {
        await h.get("/registry", { cursor: second.next_cursor });
        outcomes.push("ok");
      } catch (failure) {
        outcomes.push((failure as { code: string }).code);
      }
    }
    expect(outcomes).toEqual(["offline", "offline", "ok"]);
  });

  it("never answers the first page under hang", async () => {
    const h = new DemoHarness({ switches: { "demo-registry": "hang" } });
    expect(await h.stillPending(h.request("GET", "/registry"), 60000)).toBe(true);
    expect(await h.get<Page>("/registry", { cursor: "100" })).toHaveProperty("items");
  });
});

describe("register summary", () => {
  it("counts the filtered companies", async () => {
    const h = new DemoHarness();
    const summary = await h.get<RegistrySummary>("/registry/summary", { region: ["77"] });
    const moscow = universe().filter((c) => c.org.region?.code === "77");
    const mobile = moscow.filter((c) => c.org.contacts_coverage.mobile).length;
    expect(summary).toMatchObject({
      total: moscow.length,
      with_mobile: mobile,
      with_telegram: 0,
      unique_current_people: Math.round(0.94 * moscow.length),
      with_mobile_percent: Math.round((mobile / moscow.length) * 10000) / 100,
      with_telegram_percent: 0,
    });
  });

  it.each([
    ["count-slow", "never"],
    ["count-error", "500 after 300 ms"],
    ["huge", "ten times"],
  ])("under %s: %s", async (mode) => {
    const h = new DemoHarness({ switches: { "demo-registry": mode } });
    const call = h.request("GET", "/registry/summary");
    if (mode === "count-slow") {
      expect(await h.stillPending(call, 120000)).toBe(true);
    } else if (mode === "count-error") {
      expect(await h.stillPending(call, 419)).toBe(true);
      expect(errorParts(await h.failure(call))).toEqual({ status: 500, code: null, detail: "statement timeout" });
    } else {
      expect(((await h.settle(call)) as RegistrySummary).total).toBe(124800);
    }
  });
});

describe("look-ups and cards", () => {
  it("derives OKVED parents by cutting the last character and a trailing dot", () => {
    expect(["62.01", "62.0", "62", "47.11"].map(okvedParent)).toEqual(["62.0", "62", null, "47.1"]);
    const byCode = new Map(okvedCodes.map((c) => [c.code, c]));
    expect(byCode.get("62")).toMatchObject({ section: "J", has_children: true, parent_code: null });
    expect(byCode.get("62.01")).toMatchObject({ has_children: false, parent_code: "62.0" });
    for (const code of okvedCodes) if (code.parent_code) expect(byCode.has(code.parent_code)).toBe(true);
  });

  it("lists OKVED children of a parent and search matches", async () => {
    const h = new DemoHarness();
    const children = await h.get<{ items: { code: string }[] }>("/lookups/okved", { parent: "62.0", limit: 300 });
    expect(children.items.map((c) => c.code)).toEqual(["62.01", "62.02", "62.09"]);
    const found = await h.get<{ items: { code: string }[] }>("/lookups/okved", { q: "стоматолог", limit: 300 });
    expect(found.items.map((c) => c.code)).toEqual(["86.2", "86.23"]);
    const regions = await h.get<{ items: { code: string; federal_district: string | null }[] }>("/lookups/regions", { q: "77" });
    expect(regions.items).toEqual([{ code: "77", name: "Москва", federal_district: "Центральный" }]);
  });

  it("gives a card with one or two officers, contacts by state, 404 for an unknown id", async () => {
    const h = new DemoHarness();
    const found = universe().find((c) => c.org.enrichment_state === "found" && c.n % 9 === 0 && c.org.entity_type === "legal_entity");
    if (!found) throw new Error("no such company in the demo world");
    const card = await h.get<OrganizationCard>(`/organizations/${found.n}`);
    expect(card.officers).toHaveLength(2);
    expect(card.contacts.some((c) => c.contact_kind === "mobile_phone")).toBe(true);
    expect(card.activities[0]).toMatchObject({ is_primary: true });
    expect(card.activities.length).toBeLessThanOrEqual(3);
    const untouched = universe().find((c) => c.org.enrichment_state === "not_searched");
    if (!untouched) throw new Error("no untouched company in the demo world");
    expect((await h.get<OrganizationCard>(`/organizations/${untouched.n}`)).enrichment).toEqual([]);
    expect(errorParts(await h.failure(h.request("GET", "/organizations/999")))).toMatchObject({ status: 404 });
  });
});
