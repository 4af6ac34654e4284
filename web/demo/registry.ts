import { regionMatches, regionNames } from "../lib/regions";
import type {
  EnrichmentJob,
  EnrichmentState,
  Officer,
  Organization,
  OrganizationCard,
  OrganizationContact,
  RegistrySummary,
} from "../lib/records";
import { federalDistrict, okvedCodes, okvedLeaves, type OkvedCode } from "./classifiers";
import { areaState, clampLimit, dayMs, fail, get, iso, isRecord, post, router, type Ctx, type Query } from "./context";
import { datasetMemberTest } from "./datasetStore";
import { demoMobile, inventedPerson, inventedStreet, inventedWord, latinSlug, type InventedPerson } from "./inventedNames";
import { parkMillerDraw, type Draw } from "./random";

// The sample register: 12480 invented companies, the same on every run.
// Their INN and OGRN carry the region code 00, which no real record has.

export const universeSize = 12480;

// Company numbers run over 1000…13479 in a shuffled but fixed order.
export const companyNumberAt = (position: number) => 1000 + ((7919 * position) % universeSize);

interface SamplePerson extends InventedPerson {
  personId: number;
  personalInn: string;
  birthDate: string;
  role: string;
}

export interface SampleCompany {
  n: number;
  // Everything but `source_freshness`, which follows the clock.
  org: Omit<Organization, "source_freshness">;
  freshnessDays: number;
  people: SamplePerson[];
  extraActivities: { code: string; name: string }[];
  slug: string;
}

const pad = (n: number, width: number) => String(n).padStart(width, "0");

function checkDigit(digits: string, weights: readonly number[]): string {
  let sum = 0;
  for (let i = 0; i < weights.length; i++) sum += Number(digits[i]) * (weights[i] ?? 0);
  return String((sum % 11) % 10);
}

const innWeights10 = [2, 4, 10, 3, 5, 9, 4, 6, 8];
const innWeights11 = [7, 2, 4, 10, 3, 5, 9, 4, 6, 8];
const innWeights12 = [3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8];

export function companyInn(body: string): string {
  return body + checkDigit(body, innWeights10);
}

export function personalInn(body: string): string {
  const eleven = body + checkDigit(body, innWeights11);
  return eleven + checkDigit(eleven, innWeights12);
}

// Region codes weighted the way a register leans towards the big cities.
const busyRegions: readonly (readonly [string, number])[] = [
  ["77", 22],
  ["78", 10],
  ["50", 8],
  ["16", 4],
  ["66", 4],
  ["23", 4],
  ["54", 3],
  ["52", 3],
  ["74", 3],
  ["63", 3],
  ["61", 3],
  ["02", 2],
  ["24", 2],
  ["59", 2],
];
const allRegionCodes = [...regionNames.keys()];

const stateWeights: readonly (readonly [EnrichmentState, number])[] = [
  ["not_searched", 55],
  ["found", 15],
  ["searched_no_data", 14],
  ["email_only", 6],
  ["pending", 6],
  ["review", 4],
];

const legalForms: readonly (readonly [{ short: string; full: string; code: string; name: string }, number])[] = [
  [{ short: "ООО", full: "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ", code: "12300", name: "Общества с ограниченной ответственностью" }, 85],
  [{ short: "АО", full: "АКЦИОНЕРНОЕ ОБЩЕСТВО", code: "12267", name: "Непубличные акционерные общества" }, 12],
  [{ short: "ПАО", full: "ПУБЛИЧНОЕ АКЦИОНЕРНОЕ ОБЩЕСТВО", code: "12247", name: "Публичные акционерные общества" }, 3],
];

const leavesOfClass = new Map<string, OkvedCode[]>();
for (const leaf of okvedLeaves) {
  const key = leaf.code.slice(0, 2);
  leavesOfClass.set(key, [...(leavesOfClass.get(key) ?? []), leaf]);
}

function cityOf(regionCode: string): string {
  if (regionCode === "77") return "г. Москва";
  if (regionCode === "78") return "г. Санкт-Петербург";
  return regionNames.get(regionCode) ?? "Россия";
}

function samplePerson(draw: Draw, n: number, index: number, role: string): SamplePerson {
  const person = inventedPerson(draw);
  const personId = n * 10 + index;
  return {
    ...person,
    personId,
    personalInn: personalInn(`00${pad(personId, 8)}`),
    birthDate: `${draw.int(1958, 1996)}-${pad(draw.int(1, 12), 2)}-${pad(draw.int(1, 28), 2)}`,
    role,
  };
}

function generateCompany(n: number): SampleCompany {
  const draw = parkMillerDraw(7919 * n);
  const individual = draw.chance(0.12);
  const regionCode = draw.chance(0.85) ? draw.weighted(busyRegions) : draw.pick(allRegionCodes);
  const okved = draw.pick(okvedLeaves);
  const state = draw.weighted(stateWeights);
  const registered = `${draw.int(1998, 2024)}-${pad(draw.int(1, 12), 2)}-${pad(draw.int(1, 28), 2)}`;
  const liquidated = draw.chance(0.06);
  const yy = registered.slice(2, 4);
  const slug = latinSlug(draw);
  const people: SamplePerson[] = [];
  let names: { short: string; full: string };
  let ids: { inn: string; ogrn: string; kpp: string | null };
  let legalForm: { code: string; name: string };
  if (individual) {
    const owner = samplePerson(draw, n, 1, "Индивидуальный предприниматель");
    people.push(owner);
    names = { short: `ИП ${owner.fullName}`, full: `Индивидуальный предприниматель ${owner.fullName}` };
    const ogrnBody = `3${yy}00${pad(n, 9)}`;
    ids = {
      inn: personalInn(`00${pad(draw.int(10, 99), 2)}${pad(n, 6)}`),
      ogrn: ogrnBody + String((Number(ogrnBody) % 13) % 10),
      kpp: null,
    };
    legalForm = { code: "50102", name: "Индивидуальные предприниматели" };
  } else {
    const word = inventedWord(draw);
    const form = draw.weighted(legalForms);
    people.push(samplePerson(draw, n, 1, "Генеральный директор"));
    if (n % 9 === 0) people.push(samplePerson(draw, n, 2, "Учредитель"));
    names = { short: `${form.short} "${word}"`, full: `${form.full} "${word.toUpperCase()}"` };
    const ogrnBody = `1${yy}00${pad(draw.int(10, 99), 2)}${pad(n, 5)}`;
    ids = {
      inn: companyInn(`00${pad(draw.int(10, 99), 2)}${pad(n, 5)}`),
      ogrn: ogrnBody + String((Number(ogrnBody) % 11) % 10),
      kpp: "000101001",
    };
    legalForm = { code: form.code, name: form.name };
  }
  const revenue = draw.chance(0.75) ? Math.round(10 ** (5 + draw.next() * 4.3)) : null;
  const finance = revenue === null ? null : { revenue, profit: Math.round(revenue * (draw.next() * 0.3 - 0.08)) };
  const employees = draw.chance(0.8) ? (individual ? draw.int(0, 5) : Math.round(10 ** (draw.next() * 2.7))) : null;
  const mobile = state === "found" || (state === "review" && draw.chance(0.3));
  const email = state === "email_only" || (state === "found" && draw.chance(0.5));
  const extraActivities = (leavesOfClass.get(okved.code.slice(0, 2)) ?? [])
    .filter((c) => c.code !== okved.code)
    .slice(0, draw.int(0, 2))
    .map(({ code, name }) => ({ code, name }));
  const sme = employees === null ? null : employees < 15 ? "micro" : employees < 100 ? "small" : employees < 250 ? "medium" : null;
  return {
    n,
    slug,
    people,
    extraActivities,
    freshnessDays: draw.int(1, 40),
    org: {
      id: n,
      entity_type: individual ? "individual_entrepreneur" : "legal_entity",
      jurisdiction: "RU",
      inn: ids.inn,
      ogrn: ids.ogrn,
      kpp: ids.kpp,
      name_short: names.short,
      name_full: names.full,
      status: liquidated ? "liquidated" : "active",
      registration_date: registered,
      termination_date: liquidated ? `${Math.min(2025, Number(registered.slice(0, 4)) + draw.int(2, 12))}-06-30` : null,
      region: { code: regionCode, name: regionNames.get(regionCode) ?? null, federal_district: federalDistrict(regionCode) },
      legal_form: legalForm,
      primary_okved: { code: okved.code, name: okved.name },
      address: inventedStreet(draw, cityOf(regionCode)),
      authorized_capital: individual ? null : `${draw.pick([10000, 10000, 20000, 100000, 500000])}.00`,
      latest_finance:
        finance === null ? null : { year: 2024, revenue: `${finance.revenue}.00`, profit: `${finance.profit}.00`, company_value: null },
      latest_staff: employees === null ? null : { year: 2024, employee_count: employees },
      sme,
      contacts_coverage: { mobile, email, telegram: false },
      enrichment_state: state,
    },
  };
}

let universeCache: readonly SampleCompany[] | null = null;

// In register order; generated once, never changed.
export function universe(): readonly SampleCompany[] {
  universeCache ??= Array.from({ length: universeSize }, (_, t) => generateCompany(companyNumberAt(t)));
  return universeCache;
}

let byNumberCache: ReadonlyMap<number, SampleCompany> | null = null;

export function companyByNumber(n: number): SampleCompany | undefined {
  byNumberCache ??= new Map(universe().map((c) => [c.n, c]));
  return byNumberCache.get(n);
}

export const organizationAt = (company: SampleCompany, now: number): Organization => ({
  ...company.org,
  source_freshness: iso(now - company.freshnessDays * dayMs),
});

export const displayName = (company: SampleCompany) => company.org.name_short ?? "";

// ---------------------------------------------------------------------------
// The register filter, from a query or from a dataset's filter

export interface RegistryFilter {
  q: string | null;
  states: readonly string[] | null;
  okved: readonly string[] | null;
  regions: readonly string[] | null;
  entityTypes: readonly string[] | null;
  ids: readonly number[] | null;
  datasetId: number | null;
  employeesMin: number | null;
  employeesMax: number | null;
  revenueMin: number | null;
  revenueMax: number | null;
  hasMobile: boolean | null;
  hasEmail: boolean | null;
  registeredFrom: string | null;
  registeredTo: string | null;
}

const listOrNull = (values: readonly string[]) => (values.length > 0 ? values : null);

export function filterFromQuery(query: Query): RegistryFilter {
  const numbers = query.all("organization_ids").map(Number).filter(Number.isFinite);
  return {
    q: query.text("q"),
    states: listOrNull(query.all("enrichment_state")),
    okved: listOrNull(query.all("okved")),
    regions: listOrNull(query.all("region")),
    entityTypes: listOrNull(query.all("entity_type")),
    ids: numbers.length > 0 ? numbers : null,
    datasetId: query.int("dataset_id"),
    employeesMin: query.number("employees_min"),
    employeesMax: query.number("employees_max"),
    revenueMin: query.number("revenue_min"),
    revenueMax: query.number("revenue_max"),
    hasMobile: query.flag("has_mobile"),
    hasEmail: query.flag("has_email"),
    registeredFrom: query.text("registered_from"),
    registeredTo: query.text("registered_to"),
  };
}

function texts(value: unknown): readonly string[] | null {
  const list = Array.isArray(value) ? value : value === null || value === undefined ? [] : [value];
  return listOrNull(list.filter((v) => v !== null && v !== "").map(String));
}

const numberOrNull = (value: unknown) => {
  if (value === null || value === undefined || value === "") return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
};

const flagOrNull = (value: unknown) => (typeof value === "boolean" ? value : null);

const textOrNull = (value: unknown) => (typeof value === "string" && value.trim() !== "" ? value.trim() : null);

export function filterFromObject(value: unknown): RegistryFilter {
  const filter = isRecord(value) ? value : {};
  const ids = Array.isArray(filter.organization_ids) ? filter.organization_ids.map(Number).filter(Number.isFinite) : null;
  return {
    q: textOrNull(filter.q),
    states: texts(filter.enrichment_state),
    okved: texts(filter.okved),
    regions: texts(filter.region),
    entityTypes: texts(filter.entity_type),
    ids,
    datasetId: numberOrNull(filter.dataset_id),
    employeesMin: numberOrNull(filter.employees_min),
    employeesMax: numberOrNull(filter.employees_max),
    revenueMin: numberOrNull(filter.revenue_min),
    revenueMax: numberOrNull(filter.revenue_max),
    hasMobile: flagOrNull(filter.has_mobile),
    hasEmail: flagOrNull(filter.has_email),
    registeredFrom: textOrNull(filter.registered_from),
    registeredTo: textOrNull(filter.registered_to),
  };
}

const within = (value: number | null, min: number | null, max: number | null) =>
  (min === null && max === null) || (value !== null && (min === null || value >= min) && (max === null || value <= max));

export function companyMatcher(ctx: Ctx, filter: RegistryFilter): (company: SampleCompany) => boolean {
  const needle = filter.q?.toLowerCase() ?? null;
  const ids = filter.ids ? new Set(filter.ids) : null;
  const inDataset = filter.datasetId === null ? null : datasetMemberTest(ctx, filter.datasetId);
  return ({ n, org }) => {
    if (needle !== null) {
      const haystacks = [org.name_short, org.name_full, org.inn, org.ogrn];
      if (!haystacks.some((text) => text?.toLowerCase().includes(needle))) return false;
    }
    if (filter.states && !filter.states.includes(org.enrichment_state)) return false;
    if (filter.okved) {
      const code = org.primary_okved?.code ?? "";
      if (!filter.okved.some((wanted) => code === wanted || code.startsWith(`${wanted}.`))) return false;
    }
    if (filter.regions && !filter.regions.includes(org.region?.code ?? "")) return false;
    if (filter.entityTypes && !filter.entityTypes.includes(org.entity_type)) return false;
    if (ids && !ids.has(n)) return false;
    if (inDataset && !inDataset(n)) return false;
    if (!within(org.latest_staff?.employee_count ?? null, filter.employeesMin, filter.employeesMax)) return false;
    const revenue = org.latest_finance?.revenue ? Number(org.latest_finance.revenue) : null;
    if (!within(revenue, filter.revenueMin, filter.revenueMax)) return false;
    if (filter.hasMobile !== null && org.contacts_coverage.mobile !== filter.hasMobile) return false;
    if (filter.hasEmail !== null && org.contacts_coverage.email !== filter.hasEmail) return false;
    const registered = org.registration_date ?? "";
    if (filter.registeredFrom !== null && registered < filter.registeredFrom) return false;
    if (filter.registeredTo !== null && registered > filter.registeredTo) return false;
    return true;
  };
}

export function matchingCompanies(ctx: Ctx, filter: RegistryFilter): SampleCompany[] {
  return universe().filter(companyMatcher(ctx, filter));
}

// ---------------------------------------------------------------------------
// Endpoints

interface RegistryState {
  cursorRequests: number;
  failingCursor: string | null;
  failuresLeft: number;
}

const registryState = (ctx: Ctx) =>
  areaState<RegistryState>(ctx.world, "registry", () => ({ cursorRequests: 0, failingCursor: null, failuresLeft: 0 }));

// The second request that carries a cursor fails, and so does the next one
// for that same cursor.
function pageFailure(ctx: Ctx, cursor: string | null): boolean {
  if (ctx.switch("demo-registry") !== "page-error" || cursor === null) return false;
  const state = registryState(ctx);
  state.cursorRequests++;
  if (state.cursorRequests === 2) {
    state.failingCursor = cursor;
    state.failuresLeft = 1;
    return true;
  }
  if (state.failuresLeft > 0 && cursor === state.failingCursor) {
    state.failuresLeft--;
    return true;
  }
  return false;
}

async function registryPage(ctx: Ctx) {
  const cursor = ctx.query.text("cursor");
  if (ctx.switch("demo-registry") === "hang" && cursor === null) return ctx.hang();
  if (pageFailure(ctx, cursor)) {
    await ctx.wait(400);
    fail(0, "offline", "offline");
  }
  const filter = filterFromQuery(ctx.query);
  const limit = clampLimit(ctx.query.int("limit"), 100, 500);
  await ctx.wait(filter.q !== null ? 700 : 180);
  const matches = companyMatcher(ctx, filter);
  const all = universe();
  const start = cursor !== null && /^\d+$/.test(cursor) ? Number(cursor) : 0;
  const items: Organization[] = [];
  let position = start;
  let next: string | null = null;
  const now = ctx.now();
  for (; position < all.length; position++) {
    const company = all[position] as SampleCompany;
    if (!matches(company)) continue;
    if (items.length === limit) {
      next = String(position);
      break;
    }
    items.push(organizationAt(company, now));
  }
  return { items, next_cursor: next, total: null };
}

const percent = (part: number, total: number) => (total === 0 ? 0 : Math.round((part / total) * 10000) / 100);

export function registrySummary(ctx: Ctx, filter: RegistryFilter, scale = 1): RegistrySummary {
  const found = matchingCompanies(ctx, filter);
  const total = found.length * scale;
  const withMobile = found.filter((c) => c.org.contacts_coverage.mobile).length * scale;
  const withEmail = found.filter((c) => c.org.contacts_coverage.email).length * scale;
  return {
    total,
    with_mobile: withMobile,
    with_email: withEmail,
    with_telegram: 0,
    unique_current_people: Math.round(0.94 * total),
    latest_source_at: iso(ctx.now() - 2 * dayMs),
    with_mobile_percent: percent(withMobile, total),
    with_email_percent: percent(withEmail, total),
    with_telegram_percent: 0,
  };
}

async function summary(ctx: Ctx) {
  const mode = ctx.switch("demo-registry");
  if (mode === "count-slow") return ctx.hang();
  if (mode === "count-error") {
    await ctx.wait(300);
    fail(500, "statement timeout");
  }
  await ctx.wait(350);
  return registrySummary(ctx, filterFromQuery(ctx.query), mode === "huge" ? 10 : 1);
}

function okvedLookup(ctx: Ctx) {
  const parent = ctx.query.text("parent");
  const needle = ctx.query.text("q")?.toLowerCase() ?? null;
  const limit = clampLimit(ctx.query.int("limit"), 300, 1000);
  const items = okvedCodes.filter(
    (c) =>
      (parent === null || c.parent_code === parent) &&
      (needle === null || c.code.includes(needle) || c.name.toLowerCase().includes(needle)),
  );
  return { items: items.slice(0, limit) };
}

function regionsLookup(ctx: Ctx) {
  const needle = ctx.query.text("q") ?? "";
  const limit = clampLimit(ctx.query.int("limit"), 300, 1000);
  const items = [...regionNames]
    .map(([code, name]) => ({ code, name, federal_district: federalDistrict(code) }))
    .filter((region) => regionMatches(region, needle));
  return { items: items.slice(0, limit) };
}

function officer(person: SamplePerson, observedAt: string): Officer {
  return {
    person_id: person.personId,
    full_name: person.fullName,
    personal_inn: person.personalInn,
    birth_date: person.birthDate,
    identity_state: "verified",
    role: person.role,
    is_current: true,
    last_congratulated_year: null,
    source: "egrul",
    observed_at: observedAt,
  };
}

function contactsOf(company: SampleCompany, observedAt: string): OrganizationContact[] {
  const head = company.people[0];
  const state = company.org.enrichment_state;
  const contacts: OrganizationContact[] = [];
  if (company.org.contacts_coverage.mobile && head) {
    const phone = demoMobile(company.n * 10 + 1);
    contacts.push({
      person_id: head.personId,
      contact_kind: "mobile_phone",
      normalized_value: phone,
      display_value: phone,
      is_primary: true,
      confidence: state === "review" ? "0.55" : "0.92",
      source: "bothub",
      sources: ["bothub"],
      observed_at: observedAt,
      last_confirmed_at: state === "review" ? null : observedAt,
    });
  }
  if (company.org.contacts_coverage.email) {
    const email = `info@${company.slug}.example`;
    contacts.push({
      person_id: head?.personId ?? null,
      contact_kind: "email",
      normalized_value: email,
      display_value: email,
      is_primary: contacts.length === 0,
      confidence: "0.80",
      source: "telegram",
      sources: ["telegram"],
      observed_at: observedAt,
      last_confirmed_at: null,
    });
  }
  return contacts;
}

const jobStateOf: Partial<Record<EnrichmentState, string>> = {
  found: "found",
  email_only: "found",
  review: "review",
  searched_no_data: "no_data",
  pending: "queued",
};

function lookupHistory(company: SampleCompany, now: number): EnrichmentJob[] {
  const state = jobStateOf[company.org.enrichment_state];
  if (!state) return [];
  return company.people.map((person, index) => {
    const created = now - (company.freshnessDays + 3) * dayMs + index * 60000;
    const finished = state === "queued" ? null : iso(created + 6 * 3600000);
    return {
      job_id: company.n * 100 + index + 1,
      person_id: person.personId,
      method: company.n % 2 === 0 ? "bothub" : "telegram",
      query_kind: "personal_inn",
      state,
      parse_version: 3,
      error_code: null,
      created_at: iso(created),
      updated_at: finished ?? iso(created),
      completed_at: finished,
    };
  });
}

export function organizationCard(company: SampleCompany, now: number): OrganizationCard {
  const observedAt = iso(now - company.freshnessDays * dayMs);
  const officers = company.people.map((person) => officer(person, observedAt));
  const primary = company.org.primary_okved;
  return {
    ...organizationAt(company, now),
    officers,
    people: officers,
    activities: [
      ...(primary ? [{ code: primary.code, name: primary.name, is_primary: true }] : []),
      ...company.extraActivities.map((a) => ({ ...a, is_primary: false })),
    ],
    contacts: contactsOf(company, observedAt),
    enrichment: lookupHistory(company, now),
  };
}

export const registryArea = router([
  get("/registry", registryPage),
  get("/registry/summary", summary),
  get("/lookups/okved", (ctx) => ctx.after(160, () => okvedLookup(ctx))),
  get("/lookups/regions", regionsLookup),
  get("/organizations/#", (ctx, p) =>
    ctx.after(220, () => {
      const company = companyByNumber(p.id());
      if (!company) fail(404, "Organization not found");
      return organizationCard(company, ctx.now());
    }),
  ),
  post("/organizations/#/rusprofile-detail", (_, p) => {
    if (!companyByNumber(p.id())) fail(404, "Organization not found");
    return { state: "fresh" };
  }),
]);
