import { formatDayMonth, formatIsoDate, formatMoneyRub, formatNumber } from "../../lib/format";
import type { OkvedGroup } from "./okved";
import type { EnrichmentState, RegistryQuery } from "../../lib/records";
import { resultStateOrder } from "../../lib/vocab";

// The register's filter as the page edits it, and how it becomes the
// server's query, the address, the stored copy, tags and a launch name.

export type EntityChoice = "all" | "legal_entity" | "individual_entrepreneur";

export interface RegistryFilter {
  q: string;
  okved: string[];
  okvedMode: "main" | "any";
  region: string[];
  employeesMin: number | null;
  employeesMax: number | null;
  revenueMinMln: number | null;
  revenueMaxMln: number | null;
  hasMobile: boolean;
  hasEmail: boolean;
  registeredFrom: string | null;
  registeredTo: string | null;
  entity: EntityChoice;
  states: EnrichmentState[];
}

export const defaultFilter: RegistryFilter = {
  q: "",
  okved: [],
  okvedMode: "main",
  region: [],
  employeesMin: null,
  employeesMax: null,
  revenueMinMln: null,
  revenueMaxMln: null,
  hasMobile: false,
  hasEmail: false,
  registeredFrom: null,
  registeredTo: null,
  entity: "all",
  states: [],
};

export const storageKey = "arkvel.registry.filter";
export const minQueryLength = 2;
export const countLimit = 50000;

export const searchText = (text: string) => {
  const trimmed = text.trim();
  return trimmed.length >= minQueryLength ? trimmed : "";
};

export function toQuery(filter: RegistryFilter): RegistryQuery {
  const query: RegistryQuery = {};
  const q = searchText(filter.q);
  if (q) query.q = q;
  if (filter.okved.length > 0) {
    query.okved = filter.okved;
    query.okved_mode = filter.okvedMode;
  }
  if (filter.region.length > 0) query.region = filter.region;
  if (filter.entity !== "all") query.entity_type = [filter.entity];
  if (filter.employeesMin !== null) query.employees_min = filter.employeesMin;
  if (filter.employeesMax !== null) query.employees_max = filter.employeesMax;
  if (filter.revenueMinMln !== null) query.revenue_min = Math.round(filter.revenueMinMln * 1_000_000);
  if (filter.revenueMaxMln !== null) query.revenue_max = Math.round(filter.revenueMaxMln * 1_000_000);
  if (filter.hasMobile) query.has_mobile = true;
  if (filter.hasEmail) query.has_email = true;
  if (filter.registeredFrom) query.registered_from = filter.registeredFrom;
  if (filter.registeredTo) query.registered_to = filter.registeredTo;
  if (filter.states.length > 0) query.enrichment_state = orderedStates(filter.states);
  return query;
}

export const queryIdentity = (query: RegistryQuery) => JSON.stringify(query);

export function groupCount(filter: RegistryFilter): number {
  return [
    filter.employeesMin !== null || filter.employeesMax !== null,
    filter.revenueMinMln !== null || filter.revenueMaxMln !== null,
    filter.hasMobile,
    filter.hasEmail,
    filter.registeredFrom !== null || filter.registeredTo !== null,
    filter.entity !== "all",
  ].filter(Boolean).length;
}

// The states alone do not narrow the register enough for a launch.
export const narrows = (filter: RegistryFilter) =>
  searchText(filter.q) !== "" || filter.okved.length > 0 || filter.region.length > 0 || groupCount(filter) > 0;

const knownStates = new Set<string>(resultStateOrder);

export const orderedStates = (states: readonly string[]): EnrichmentState[] => resultStateOrder.filter((state) => states.includes(state));

export const parseStates = (text: string) => orderedStates(text.split(",").filter((s) => knownStates.has(s)));

const textItems = (value: unknown) => (Array.isArray(value) ? value.filter((v): v is string => typeof v === "string") : []);
const numberOrNull = (value: unknown) => (typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : null);
const dateOrNull = (value: unknown) => (typeof value === "string" && /^\d{4}-\d{2}-\d{2}$/.test(value) ? value : null);
const entities = new Set<string>(["all", "legal_entity", "individual_entrepreneur"]);

// The stored filter laid over the defaults; anything unreadable gives the defaults.
export function readStored(text: string | null): RegistryFilter {
  if (!text) return defaultFilter;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return defaultFilter;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return defaultFilter;
  const stored = value as Record<string, unknown>;
  return {
    q: typeof stored.q === "string" ? stored.q : "",
    okved: textItems(stored.okved),
    okvedMode: stored.okvedMode === "any" ? "any" : "main",
    region: textItems(stored.region),
    employeesMin: numberOrNull(stored.employeesMin),
    employeesMax: numberOrNull(stored.employeesMax),
    revenueMinMln: numberOrNull(stored.revenueMinMln),
    revenueMaxMln: numberOrNull(stored.revenueMaxMln),
    hasMobile: stored.hasMobile === true,
    hasEmail: stored.hasEmail === true,
    registeredFrom: dateOrNull(stored.registeredFrom),
    registeredTo: dateOrNull(stored.registeredTo),
    entity: typeof stored.entity === "string" && entities.has(stored.entity) ? (stored.entity as EntityChoice) : "all",
    states: orderedStates(textItems(stored.states)),
  };
}

// Page parameters win: with a state list or a search the stored filter is ignored.
export function startFilter(search: string, stored: string | null): RegistryFilter {
  const params = new URLSearchParams(search);
  const state = params.get("state");
  const q = params.get("q")?.trim() ?? "";
  const base = (state !== null && state !== "") || q !== "" ? defaultFilter : readStored(stored);
  return { ...base, ...(state !== null ? { states: parseStates(state) } : {}), ...(q !== "" ? { q } : {}) };
}

// The address for the filter's states and search, other parameters kept;
// the state list keeps its commas plain.
export function addressSearch(search: string, states: readonly EnrichmentState[], q: string): string {
  const params = new URLSearchParams(search);
  if (states.length > 0) params.set("state", states.join(","));
  else params.delete("state");
  const text = q.trim();
  if (text !== "") params.set("q", text);
  else params.delete("q");
  const written = params
    .toString()
    .replace(/(^|&)state=([^&]*)/, (_, lead: string, value: string) => `${lead}state=${value.replace(/%2C/gi, ",")}`);
  return written === "" ? "" : `?${written}`;
}

export const preferredMethodOf = (search: string) => {
  const method = new URLSearchParams(search).get("method");
  return method === "telegram" || method === "bothub" ? method : undefined;
};

// ---------------------------------------------------------------------------
// The "Фильтры" form

export interface FilterForm {
  employeesMin: string;
  employeesMax: string;
  revenueMin: string;
  revenueMax: string;
  hasMobile: boolean;
  hasEmail: boolean;
  registeredFrom: string;
  registeredTo: string;
  entity: EntityChoice;
}

const commaNumber = (value: number | null) => (value === null ? "" : String(value).replace(".", ","));

export function formOf(filter: RegistryFilter): FilterForm {
  return {
    employeesMin: filter.employeesMin === null ? "" : String(filter.employeesMin),
    employeesMax: filter.employeesMax === null ? "" : String(filter.employeesMax),
    revenueMin: commaNumber(filter.revenueMinMln),
    revenueMax: commaNumber(filter.revenueMaxMln),
    hasMobile: filter.hasMobile,
    hasEmail: filter.hasEmail,
    registeredFrom: filter.registeredFrom ? formatIsoDate(filter.registeredFrom) : "",
    registeredTo: filter.registeredTo ? formatIsoDate(filter.registeredTo) : "",
    entity: filter.entity,
  };
}

export const formHasGroups = (form: FilterForm) =>
  Object.entries(form).some(([name, value]) => (name === "entity" ? value !== "all" : value !== "" && value !== false));

// A typed number: blanks dropped, a decimal comma; empty, not a number or negative gives none.
export function parseAmount(text: string): number | null {
  const plain = text.replace(/\s+/g, "").replace(/,/g, ".");
  if (plain === "") return null;
  const value = Number(plain);
  return Number.isFinite(value) && value >= 0 ? value : null;
}

// A real calendar date written dd.mm.yyyy, as yyyy-mm-dd.
export function parseDate(text: string): string | null {
  const match = /^(\d{2})\.(\d{2})\.(\d{4})$/.exec(text.trim());
  if (!match) return null;
  const [, dd, mm, yyyy] = match as unknown as [string, string, string, string];
  const day = Number(dd);
  const month = Number(mm);
  const year = Number(yyyy);
  const date = new Date(Date.UTC(year, month - 1, day));
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return `${yyyy}-${mm}-${dd}`;
}

// Typed digits shown as dd.mm.yyyy, at most eight of them.
export function typedDate(text: string): string {
  const digits = text.replace(/\D/g, "").slice(0, 8);
  return [digits.slice(0, 2), digits.slice(2, 4), digits.slice(4)].filter((part) => part !== "").join(".");
}

function ordered<T extends number | string>(low: T | null, high: T | null): [T | null, T | null] {
  return low !== null && high !== null && low > high ? [high, low] : [low, high];
}

export function applyForm(filter: RegistryFilter, form: FilterForm): RegistryFilter {
  const whole = (text: string) => {
    const value = parseAmount(text);
    return value === null ? null : Math.round(value);
  };
  const [employeesMin, employeesMax] = ordered(whole(form.employeesMin), whole(form.employeesMax));
  const [revenueMinMln, revenueMaxMln] = ordered(parseAmount(form.revenueMin), parseAmount(form.revenueMax));
  const [registeredFrom, registeredTo] = ordered(parseDate(form.registeredFrom), parseDate(form.registeredTo));
  return {
    ...filter,
    employeesMin,
    employeesMax,
    revenueMinMln,
    revenueMaxMln,
    hasMobile: form.hasMobile,
    hasEmail: form.hasEmail,
    registeredFrom,
    registeredTo,
    entity: form.entity,
  };
}

// Everything of the filter but the search, the activities, the regions and the chips.
const { q: _q, okved: _okved, okvedMode: _okvedMode, region: _region, states: _states, ...groupDefaults } = defaultFilter;

export const withoutGroups = (filter: RegistryFilter): RegistryFilter => ({ ...filter, ...groupDefaults });

// ---------------------------------------------------------------------------
// Tags and names

export interface FilterTag {
  key: string;
  label: string;
  title?: string;
  remove: (filter: RegistryFilter) => RegistryFilter;
}

function rangeText<T>(low: T | null, high: T | null, write: (value: T) => string): string {
  if (low !== null && high !== null) return `${write(low)} – ${write(high)}`;
  return low !== null ? `от ${write(low)}` : `до ${write(high as T)}`;
}

export function filterTags(filter: RegistryFilter, groups: readonly OkvedGroup[], regionName: (code: string) => string): FilterTag[] {
  const tags: FilterTag[] = groups.map((group) => ({
    key: `okved:${group.key}`,
    label: group.label,
    title: group.title,
    remove: (f) => ({ ...f, okved: f.okved.filter((code) => !group.codes.includes(code)) }),
  }));
  for (const code of filter.region) {
    tags.push({ key: `region:${code}`, label: regionName(code), remove: (f) => ({ ...f, region: f.region.filter((c) => c !== code) }) });
  }
  const clear = (patch: Partial<RegistryFilter>) => (f: RegistryFilter) => ({ ...f, ...patch });
  if (filter.entity === "individual_entrepreneur") {
    tags.push({ key: "entity", label: "ИП", title: "Индивидуальные предприниматели", remove: clear({ entity: "all" }) });
  } else if (filter.entity === "legal_entity") {
    tags.push({ key: "entity", label: "Организации", remove: clear({ entity: "all" }) });
  }
  if (filter.employeesMin !== null || filter.employeesMax !== null) {
    tags.push({
      key: "employees",
      label: `Сотрудники ${rangeText(filter.employeesMin, filter.employeesMax, formatNumber)}`,
      remove: clear({ employeesMin: null, employeesMax: null }),
    });
  }
  if (filter.revenueMinMln !== null || filter.revenueMaxMln !== null) {
    tags.push({
      key: "revenue",
      label: `Выручка ${rangeText(filter.revenueMinMln, filter.revenueMaxMln, (mln) => formatMoneyRub(mln * 1_000_000))}`,
      remove: clear({ revenueMinMln: null, revenueMaxMln: null }),
    });
  }
  if (filter.hasMobile && !filter.states.includes("found")) {
    tags.push({ key: "mobile", label: "Есть мобильный", remove: clear({ hasMobile: false }) });
  }
  if (filter.hasEmail) tags.push({ key: "email", label: "Есть почта", remove: clear({ hasEmail: false }) });
  if (filter.registeredFrom !== null || filter.registeredTo !== null) {
    tags.push({
      key: "registered",
      label: `Регистрация ${rangeText(filter.registeredFrom, filter.registeredTo, formatIsoDate)}`,
      remove: clear({ registeredFrom: null, registeredTo: null }),
    });
  }
  return tags;
}

// A launch name from what narrows the filter, with the day; none without parts.
export function suggestedName(
  filter: RegistryFilter,
  groups: readonly OkvedGroup[],
  regionName: (code: string) => string,
  now: Date,
): string | undefined {
  const parts: string[] = [];
  const q = searchText(filter.q);
  if (q) parts.push(`«${q}»`);
  const [firstGroup] = groups;
  if (firstGroup) {
    const head = firstGroup.section ? firstGroup.section.name : firstGroup.key;
    parts.push(groups.length > 1 ? `${head} +${groups.length - 1}` : head);
  }
  const [firstRegion] = filter.region;
  if (firstRegion !== undefined) {
    const head = regionName(firstRegion);
    parts.push(filter.region.length > 1 ? `${head} +${filter.region.length - 1}` : head);
  }
  if (parts.length === 0) return undefined;
  return [...parts, formatDayMonth(now)].join(" · ");
}

// ---------------------------------------------------------------------------
// The action bar

export type CountState = "ready" | "failed" | "slow" | "loading";

export interface BarInput {
  chosen: number;
  whole: boolean;
  loaded: number;
  allLoadedChosen: boolean;
  total: number | null;
  countState: CountState;
  narrows: boolean;
  justLaunched: boolean;
  queryHasFields: boolean;
  listSettled: boolean;
}

export type BarMode =
  | { kind: "none" }
  | { kind: "whole"; total: number }
  | { kind: "selection"; ofTotal: number | null; offerAll: number | null }
  | { kind: "result"; narrowEnough: boolean; canAct: boolean };

export function barMode(input: BarInput): BarMode {
  if (input.whole && input.total !== null) return { kind: "whole", total: input.total };
  if (input.chosen > 0) {
    const total = input.total;
    const ofTotal = input.allLoadedChosen && total !== null && total > input.loaded ? total : null;
    const offerAll =
      ofTotal !== null && input.narrows && !input.justLaunched && total !== null && total >= 1 && total <= countLimit ? total : null;
    return { kind: "selection", ofTotal, offerAll };
  }
  if (input.queryHasFields && input.listSettled && !input.justLaunched) {
    const narrowEnough = input.narrows && !(input.total !== null && input.total > countLimit);
    const canAct = input.countState !== "loading" && input.total !== 0;
    return { kind: "result", narrowEnough, canAct };
  }
  return { kind: "none" };
}
