import type {
  HandoffResult,
  MethodCode,
  PilotRun,
  PlaceCard,
  PlaceDirector,
  PlaceEnrichment,
  PlaceEnrichmentMethod,
  PlaceRow,
  PlacesOverview,
  PlacesSummaryCounts,
  PlacesTarget,
  PlacesTargetCounts,
} from "../lib/records";
import { areaState, clampLimit, dayMs, fail, get, hourMs, iso, minuteMs, moscowMoment, post, router, type Ctx } from "./context";
import { startExport } from "./exportsStore";
import { demoCityPhone, demoMobile, inventedPerson, inventedStreet, inventedWord, latinSlug, phoneDisplay } from "./inventedNames";
import { telegramLive } from "./methods";
import { companyInn, personalInn, universeSize } from "./registry";
import { Draw, mulberry32 } from "./random";

// The places collection: targets (a business type in a city), their places
// generated once per target, the collecting robot, and lookups on one place.

interface City {
  code: string;
  name: string;
  areaCode: string;
  twogis: string;
}

export const placeCities: readonly City[] = [
  { code: "moscow", name: "Москва", areaCode: "495", twogis: "moscow" },
  { code: "spb", name: "Санкт-Петербург", areaCode: "812", twogis: "spb" },
  { code: "kazan", name: "Казань", areaCode: "843", twogis: "kazan" },
  { code: "ekb", name: "Екатеринбург", areaCode: "343", twogis: "ekaterinburg" },
];

export const businessTypes = [
  { code: "private_school", label: "Частные школы", group: "Образование" },
  { code: "private_kindergarten", label: "Частные детские сады", group: "Образование" },
  { code: "language_school", label: "Языковые школы", group: "Образование" },
  { code: "dentistry", label: "Стоматологии", group: "Медицина" },
  { code: "beauty_salon", label: "Салоны красоты", group: "Красота и уход" },
  { code: "fitness", label: "Фитнес-клубы", group: "Спорт" },
] as const;

type Subtype = readonly [code: string, label: string, weight: number];

const subtypesOf: Record<string, readonly Subtype[]> = {
  private_school: [
    ["general", "Общеобразовательная школа", 34],
    ["family", "Семейная школа", 10],
    ["exam", "Подготовка к экзаменам", 14],
    ["language", "Языковая школа", 14],
    ["tutoring", "Репетиторский центр", 8],
    ["development", "Центр развития", 14],
    ["other", "Другое", 6],
  ],
  private_kindergarten: [
    ["kindergarten", "Детский сад", 60],
    ["nursery", "Ясли", 15],
    ["montessori", "Монтессори-сад", 15],
    ["other", "Другое", 10],
  ],
  dentistry: [
    ["clinic", "Стоматологическая клиника", 70],
    ["children", "Детская стоматология", 15],
    ["other", "Другое", 15],
  ],
};

const titleWords: Record<string, string> = {
  private_school: "Школа",
  private_kindergarten: "Детский сад",
  dentistry: "Стоматология",
};

const directorPosts: Record<string, readonly string[]> = {
  private_school: ["Директор"],
  private_kindergarten: ["Заведующая", "Заведующий"],
  dentistry: ["Главный врач"],
};

// Moscow's ten okrugs with some of their districts and weights.
const moscowOkrugs: readonly (readonly [string, string, readonly (readonly [string, number])[]])[] = [
  [
    "ЦАО",
    "Центральный административный округ",
    [
      ["район Арбат", 3],
      ["Басманный район", 4],
      ["район Замоскворечье", 3],
      ["Пресненский район", 5],
      ["Тверской район", 4],
      ["район Хамовники", 5],
    ],
  ],
  [
    "САО",
    "Северный административный округ",
    [
      ["район Аэропорт", 3],
      ["район Беговой", 2],
      ["Хорошёвский район", 3],
      ["Войковский район", 3],
    ],
  ],
  [
    "СВАО",
    "Северо-Восточный административный округ",
    [
      ["Алексеевский район", 3],
      ["Бутырский район", 2],
      ["район Отрадное", 4],
      ["Останкинский район", 2],
    ],
  ],
  [
    "ВАО",
    "Восточный административный округ",
    [
      ["район Измайлово", 4],
      ["район Сокольники", 3],
      ["район Перово", 4],
      ["район Новогиреево", 3],
    ],
  ],
  [
    "ЮВАО",
    "Юго-Восточный административный округ",
    [
      ["район Лефортово", 3],
      ["район Люблино", 5],
      ["район Марьино", 5],
      ["район Текстильщики", 3],
    ],
  ],
  [
    "ЮАО",
    "Южный административный округ",
    [
      ["Даниловский район", 3],
      ["район Нагатино-Садовники", 2],
      ["район Царицыно", 3],
      ["район Чертаново Центральное", 3],
    ],
  ],
  [
    "ЮЗАО",
    "Юго-Западный административный округ",
    [
      ["Академический район", 3],
      ["Гагаринский район", 3],
      ["Ломоносовский район", 3],
      ["район Тёплый Стан", 3],
    ],
  ],
  [
    "ЗАО",
    "Западный административный округ",
    [
      ["район Дорогомилово", 3],
      ["район Раменки", 4],
      ["район Солнцево", 3],
      ["район Фили-Давыдково", 3],
    ],
  ],
  [
    "СЗАО",
    "Северо-Западный административный округ",
    [
      ["район Митино", 4],
      ["район Строгино", 4],
      ["район Хорошёво-Мнёвники", 4],
      ["район Щукино", 3],
    ],
  ],
  [
    "ЗелАО",
    "Зеленоградский административный округ",
    [
      ["район Матушкино", 1],
      ["район Савёлки", 1],
      ["район Крюково", 1],
    ],
  ],
];

interface District {
  id: number;
  name: string;
  okrugShort: string;
  okrugName: string;
  weight: number;
}

const moscowDistricts: readonly District[] = moscowOkrugs
  .flatMap(([short, name, districts]) =>
    districts.map(([district, weight]) => ({ id: 0, name: district, okrugShort: short, okrugName: name, weight })),
  )
  .map((district, index) => ({ ...district, id: index + 1 }));

const stageNames = ["reviews", "site", "egrul", "extract", "search"] as const;

interface Place {
  id: number;
  index: number;
  targetId: number;
  title: string;
  subtype: string | null;
  subtypeLabel: string | null;
  address: string;
  district: District | null;
  site: string | null;
  orgPhone: string | null;
  extraPhone: string | null;
  orgMobile: string | null;
  orgMobileSource: string | null;
  rating: number;
  ratingsCount: number;
  reviewsCount: number;
  replyShare: number;
  negative12m: number;
  verifiedOwner: boolean;
  director: (PlaceDirector & { handle: string }) | null;
  level: number;
  inn: string | null;
  closed: boolean;
  rating2gis: number | null;
  reviews2gis: number | null;
  slug: string;
  // The city's part of a 2GIS card address.
  twogisCity: string;
  headOther: string | null;
}

interface TargetSpec {
  id: number;
  cityCode: string;
  typeCode: string;
  size: number;
  progress: number;
  state: PlacesTarget["state"];
  createdDaysAgo: number;
  spent: string;
}

function sampleTarget(
  id: number,
  cityCode: string,
  typeCode: string,
  size: number,
  progress: number,
  state: TargetSpec["state"],
  createdDaysAgo: number,
  spent: string,
): TargetSpec {
  return { id, cityCode, typeCode, size, progress, state, createdDaysAgo, spent };
}

const sampleTargets: readonly TargetSpec[] = [
  sampleTarget(1, "moscow", "private_school", 640, 0.8, "active", 60, "14.20"),
  sampleTarget(2, "moscow", "private_kindergarten", 410, 0.45, "active", 20, "6.75"),
  sampleTarget(3, "spb", "dentistry", 280, 0.62, "paused", 35, "4.10"),
];

const finishedTarget: TargetSpec = { ...(sampleTargets[0] as TargetSpec), progress: 1, state: "done" };

const cityOf = (code: string) => placeCities.find((c) => c.code === code);
const typeOf = (code: string) => businessTypes.find((t) => t.code === code);

const round1 = (value: number) => Math.round(value * 10) / 10;

function generatePlace(draw: Draw, spec: TargetSpec, index: number): Place {
  const id = 10000 * spec.id + index + 1;
  const city = cityOf(spec.cityCode) as City;
  const subtypes = subtypesOf[spec.typeCode];
  const subtype = subtypes ? draw.weighted(subtypes.map((s) => [s, s[2]] as const)) : null;
  const district =
    spec.cityCode === "moscow" && draw.chance(0.97) ? draw.weighted(moscowDistricts.map((d) => [d, d.weight] as const)) : null;
  const position = index / spec.size;
  const level = spec.progress >= 1 || position < spec.progress - 0.1 ? 5 : position < spec.progress + 0.1 ? draw.int(1, 4) : draw.int(0, 1);
  const slug = latinSlug(draw) + String(index % 97);
  const site = draw.chance(0.85) ? `https://${slug}.example/` : null;
  const person = inventedPerson(draw);
  const hasDirector = level >= 4 && draw.chance(0.82);
  const phoneKind = draw.weighted([
    ["mobile", 55],
    ["direct", 25],
    ["general", 20],
  ] as const);
  const hasPhone = draw.chance(0.65);
  const directorPhone = !hasPhone
    ? null
    : phoneKind === "mobile"
      ? demoMobile(500000 + id)
      : demoCityPhone(phoneKind === "direct" ? 300000 + id : id, city.areaCode);
  const director = hasDirector
    ? {
        fio: person.fullName,
        post: draw.pick(directorPosts[spec.typeCode] ?? ["Директор"]),
        phone: directorPhone,
        phone_kind: hasPhone ? phoneKind : null,
        phone_shared: hasPhone && (phoneKind === "general" || draw.chance(0.1)),
        email: draw.chance(0.4) ? `director@${slug}.example` : null,
        reliability: draw.weighted([
          ["A", 40],
          ["B", 35],
          ["C", 25],
        ] as const),
        handle: person.handle,
      }
    : null;
  const ratingsCount = draw.int(5, 900);
  const orgMobile = draw.chance(0.12) ? demoMobile(700000 + id) : null;
  const twogis = draw.chance(0.7);
  return {
    id,
    index,
    targetId: spec.id,
    title: `${titleWords[spec.typeCode] ?? typeOf(spec.typeCode)?.label ?? "Место"} «${inventedWord(draw)}»`,
    subtype: subtype ? subtype[0] : null,
    subtypeLabel: subtype ? subtype[1] : null,
    address: inventedStreet(draw, city.name),
    district,
    site,
    orgPhone: draw.chance(0.9) ? demoCityPhone(id, city.areaCode) : null,
    extraPhone: draw.chance(0.2) ? demoCityPhone(100000 + id, city.areaCode) : null,
    orgMobile,
    orgMobileSource: orgMobile ? draw.pick(["site", "2gis"]) : null,
    rating: round1(3.5 + draw.next() * 1.4),
    ratingsCount,
    reviewsCount: Math.round(ratingsCount * (0.2 + draw.next() * 0.4)),
    replyShare: Math.round(draw.next() * 100) / 100,
    negative12m: draw.int(0, 6),
    verifiedOwner: draw.chance(0.8),
    director,
    level,
    inn: level >= 3 && draw.chance(0.88) ? companyInn(`00${String(id).padStart(7, "0")}`) : null,
    closed: draw.chance(0.03),
    rating2gis: twogis ? round1(3.3 + draw.next() * 1.7) : null,
    reviews2gis: twogis ? draw.int(0, 400) : null,
    slug,
    twogisCity: city.twogis,
    headOther: id % 17 === 0 ? inventedPerson(draw).fullName : null,
  };
}

const placesCache = new Map<string, readonly Place[]>();

// Generated once per target and kept; the same places on every run.
function placesOfSpec(spec: TargetSpec): readonly Place[] {
  const key = `${spec.id}:${spec.progress}`;
  let places = placesCache.get(key);
  if (!places) {
    const draw = new Draw(mulberry32(7919 * spec.id + 17));
    places = Array.from({ length: spec.size }, (_, index) => generatePlace(draw, spec, index));
    placesCache.set(key, places);
  }
  return places;
}

// ---------------------------------------------------------------------------
// State

interface CreatedTarget {
  spec: TargetSpec;
  createdAt: number;
}

interface PlacesState {
  madeAt: number;
  robotEnabled: boolean | null;
  lookups: Map<number, Partial<Record<MethodCode, number>>>;
  headKnownAt: Map<number, number>;
  targetStates: Map<number, PlacesTarget["state"]>;
  created: CreatedTarget[];
  byKey: Map<string, number>;
  nextId: number;
}

const placesState = (ctx: Ctx) =>
  areaState<PlacesState>(ctx.world, "places", () => ({
    madeAt: ctx.now(),
    robotEnabled: null,
    lookups: new Map(),
    headKnownAt: new Map(),
    targetStates: new Map(),
    created: [],
    byKey: new Map(),
    nextId: 100,
  }));

function targetSpecs(ctx: Ctx): TargetSpec[] {
  const created = placesState(ctx).created.map((c) => c.spec);
  if (ctx.scenario === "empty") return created;
  if (ctx.switch("demo-collect") === "done") return [finishedTarget];
  return [...sampleTargets, ...created];
}

function placesOf(ctx: Ctx, targetId: number): readonly Place[] {
  const spec = targetSpecs(ctx).find((s) => s.id === targetId);
  if (!spec) fail(404, "Target not found");
  return spec.size > 0 ? placesOfSpec(spec) : [];
}

function findPlace(ctx: Ctx, id: number): Place {
  const spec = targetSpecs(ctx).find((s) => s.id === Math.floor(id / 10000));
  const place = spec ? placesOfSpec(spec)[(id % 10000) - 1] : undefined;
  if (!place || place.id !== id) fail(404, "Place not found");
  return place;
}

// ---------------------------------------------------------------------------
// Targets

function targetCounts(places: readonly Place[]): PlacesTargetCounts {
  const count = (test: (p: Place) => boolean) => places.filter(test).length;
  return {
    places: places.length,
    with_site: count((p) => p.site !== null),
    reviews_done: count((p) => p.level >= 1),
    sites_done: count((p) => p.level >= 2 && p.site !== null),
    egrul_done: count((p) => p.level >= 3),
    director_found: count((p) => p.director !== null),
    director_phone: count((p) => p.director?.phone != null),
    director_email: count((p) => p.director?.email != null),
    director_personal: count((p) => p.director?.phone_kind === "mobile"),
    any_mobile: count((p) => p.director?.phone_kind === "mobile" || p.orgMobile !== null),
    org_mobile: count((p) => p.orgMobile !== null),
    reliable_a: count((p) => p.director?.reliability === "A"),
    reliable_b: count((p) => p.director?.reliability === "B"),
    reliable_c: count((p) => p.director?.reliability === "C"),
    closed: count((p) => p.closed),
  };
}

function targetRecord(ctx: Ctx, spec: TargetSpec): PlacesTarget {
  const state = placesState(ctx);
  const now = ctx.now();
  const places = spec.size > 0 ? placesOfSpec(spec) : [];
  const created = state.created.find((c) => c.spec.id === spec.id);
  const createdAt = created ? created.createdAt : state.madeAt - spec.createdDaysAgo * dayMs;
  const tilesTotal = Math.round(spec.size * 0.4);
  const collectState = spec.size === 0 ? "pending" : spec.progress >= 1 ? "done" : "running";
  return {
    id: spec.id,
    city_code: spec.cityCode,
    city_name: cityOf(spec.cityCode)?.name ?? spec.cityCode,
    business_type_code: spec.typeCode,
    business_type_label: typeOf(spec.typeCode)?.label ?? spec.typeCode,
    state: state.targetStates.get(spec.id) ?? spec.state,
    priority: 100,
    created_at: iso(createdAt),
    collect: {
      state: collectState,
      tiles_total: tilesTotal,
      tiles_done: collectState === "running" ? Math.round(tilesTotal * spec.progress) : tilesTotal,
      tiles_incomplete: 0,
      last_collected_at: spec.size === 0 ? null : iso(now - 10 * minuteMs),
      next_at: collectState === "done" ? iso(state.madeAt + 6 * dayMs) : null,
    },
    counts: targetCounts(places),
    spent_usd: spec.spent,
    work_left: places.filter((p) => p.level < 5).length,
  };
}

export const placesTargets = (ctx: Ctx) => targetSpecs(ctx).map((spec) => targetRecord(ctx, spec));

// The overview's collection cards.
export const placesCollections = (ctx: Ctx) =>
  placesTargets(ctx).map((t) => ({
    id: t.id,
    title: `${t.business_type_label} · ${t.city_name}`,
    state: t.state,
    done: t.counts.places - (t.work_left ?? 0),
    total: t.counts.places,
    collecting_map: t.collect.state === "running",
  }));

function createTarget(ctx: Ctx) {
  const state = placesState(ctx);
  const cityCode = ctx.body.city_code;
  const typeCode = ctx.body.business_type_code;
  if (typeof cityCode !== "string" || typeof typeCode !== "string" || !cityOf(cityCode) || !typeOf(typeCode)) {
    fail(422, "Unknown city or business type");
  }
  const key = ctx.request.idempotencyKey || null;
  const known = key === null ? undefined : state.byKey.get(key);
  const existing = known === undefined ? undefined : targetSpecs(ctx).find((s) => s.id === known);
  if (existing) return targetRecord(ctx, existing);
  if (targetSpecs(ctx).some((s) => s.cityCode === cityCode && s.typeCode === typeCode)) {
    fail(409, "Places target already exists");
  }
  const spec = sampleTarget(state.nextId++, cityCode, typeCode, 0, 0, "active", 0, "0.00");
  state.created.push({ spec, createdAt: ctx.now() });
  if (key !== null) state.byKey.set(key, spec.id);
  return targetRecord(ctx, spec);
}

function targetSpec(ctx: Ctx, id: number): TargetSpec {
  const spec = targetSpecs(ctx).find((s) => s.id === id);
  if (!spec) fail(404, "Target not found");
  return spec;
}

function pauseTarget(ctx: Ctx, id: number) {
  const spec = targetSpec(ctx, id);
  if (targetRecord(ctx, spec).state !== "done") placesState(ctx).targetStates.set(id, "paused");
  return {};
}

function resumeTarget(ctx: Ctx, id: number) {
  const spec = targetSpec(ctx, id);
  if (ctx.body.confirmation !== "RESUME") fail(422, "Confirmation RESUME is required");
  if (targetRecord(ctx, spec).state === "paused") placesState(ctx).targetStates.set(id, "active");
  return {};
}

// ---------------------------------------------------------------------------
// The robot and its sources

interface RobotPause {
  reason: string;
  source: string | null;
  until: number | null;
}

function robotPause(ctx: Ctx): RobotPause | null {
  const madeAt = placesState(ctx).madeAt;
  const midnight = moscowMoment(madeAt, 0, 0, 1);
  switch (ctx.switch("demo-collect")) {
    case "captcha":
      return { reason: "yandex_captcha", source: "yandex", until: madeAt + 20 * minuteMs };
    case "errors":
      return { reason: "yandex_errors", source: "yandex", until: madeAt + hourMs };
    case "egrul":
      return { reason: "egrul_errors", source: "egrul", until: madeAt + hourMs };
    case "budget":
      return { reason: "budget_day", source: "llm", until: midnight };
    case "unreachable":
      return { reason: "llm_unreachable", source: "llm", until: null };
  }
  if (ctx.scenario === "limit") return { reason: "daily_quota", source: null, until: midnight };
  if (ctx.scenario === "problem") return { reason: "llm_credits", source: "llm", until: null };
  return null;
}

const sourceLabels: readonly (readonly [string, string, number])[] = [
  ["yandex", "Яндекс Карты", 1840],
  ["twogis", "2ГИС", 960],
  ["sites", "Сайты", 410],
  ["egrul", "ЕГРЮЛ", 230],
  ["llm", "Нейросети", 520],
];

function robotEnabled(ctx: Ctx): boolean {
  return placesState(ctx).robotEnabled ?? ctx.scenario !== "empty";
}

function robotRecord(ctx: Ctx, targets: readonly PlacesTarget[]) {
  const now = ctx.now();
  const enabled = robotEnabled(ctx);
  const pause = enabled ? robotPause(ctx) : null;
  const state = !enabled ? "disabled" : pause ? "paused" : targets.some((t) => t.state === "active") ? "running" : "idle";
  return {
    enabled,
    continuous: enabled,
    state,
    pause_reason: pause?.reason ?? null,
    paused_until: pause?.until == null ? null : iso(pause.until),
    last_success_at: enabled ? iso(now - 2 * minuteMs) : null,
    worker_stale: false,
    last_heartbeat_at: iso(now - 15000),
  };
}

function overview(ctx: Ctx): PlacesOverview {
  const now = ctx.now();
  const targets = placesTargets(ctx);
  const robot = robotRecord(ctx, targets);
  const pause = robot.enabled ? robotPause(ctx) : null;
  const limit = ctx.scenario === "limit";
  const budget = ctx.switch("demo-collect") === "budget";
  return {
    robot,
    today: {
      date: new Date(now).toISOString().slice(0, 10),
      places_started: limit ? 400 : robot.enabled ? 236 : 0,
      daily_quota: 400,
      spent_usd: budget ? "2.00" : "1.24",
      daily_usd_limit: "2.00",
    },
    month: { spent_usd: "18.60", monthly_usd_limit: "50.00" },
    key: { limit_usd: "5.00", remaining_usd: ctx.scenario === "problem" ? "0.00" : "3.76", checked_at: iso(now - 10 * minuteMs) },
    resources: sourceLabels.map(([code, label, requests]) => {
      const paused = pause?.source === code;
      return {
        code,
        label,
        state: !robot.enabled ? "off" : paused ? "paused" : code === "sites" ? "waiting" : "ok",
        reason: paused ? pause.reason : null,
        paused_until: paused && pause.until != null ? iso(pause.until) : null,
        requests_today: robot.enabled ? requests : 0,
      };
    }),
    models: { extract: "extract:qwen/qwen3-30b-a3b", search: "search:deepseek/deepseek-chat:exa" },
    targets,
    background: { twogis_left: robot.state === "running" ? 120 : 0, heads_left: robot.state === "running" ? 34 : 0 },
  };
}

function setRobot(ctx: Ctx, enabled: boolean) {
  placesState(ctx).robotEnabled = enabled;
  const robot = robotRecord(ctx, placesTargets(ctx));
  return { enabled: robot.enabled, continuous: robot.continuous, state: robot.state };
}

const pilotRows = (purpose: "extract" | "search", rows: readonly (readonly [string, number, number, number, number, string, number])[]) =>
  rows.map(([model, correct, wrong, hallucinations, verified, cost, latency]) => ({
    profile: purpose === "search" ? `search:${model}:exa` : `extract:${model}`,
    purpose,
    model,
    schools: 40,
    fio_correct: correct,
    fio_wrong: wrong,
    fio_missing: 40 - correct - wrong,
    contact_verified: verified,
    precision: Math.round((correct / (correct + wrong)) * 100) / 100,
    hallucinations,
    hard_gain: Math.max(0, correct - 28),
    cost_per_school_usd: cost,
    latency_p95_ms: latency,
    format_failures: hallucinations > 2 ? 1 : 0,
  }));

function pilotRuns(ctx: Ctx): { runs: PilotRun[] } {
  const madeAt = placesState(ctx).madeAt;
  const finished: PilotRun = {
    id: 12,
    created_at: iso(madeAt - 9 * dayMs),
    state: "done",
    sample_size: 40,
    budget_usd: "3.00",
    spent_usd: "1.82",
    rows: [
      ...pilotRows("extract", [
        ["qwen/qwen3-30b-a3b", 33, 2, 0, 24, "0.0031", 8400],
        ["openai/gpt-4o-mini", 31, 4, 1, 22, "0.0046", 6100],
        ["google/gemini-2.5-flash", 32, 3, 2, 23, "0.0052", 5200],
      ]),
      ...pilotRows("search", [
        ["deepseek/deepseek-chat", 27, 5, 2, 16, "0.0120", 14800],
        ["perplexity/sonar", 25, 4, 1, 18, "0.0210", 11300],
      ]),
    ],
    decision: { extract: "extract:qwen/qwen3-30b-a3b", search: "search:deepseek/deepseek-chat:exa" },
  };
  const mode = ctx.switch("demo-collect");
  const fresh = (state: PilotRun["state"], spent: string): PilotRun => ({
    id: 13,
    created_at: iso(ctx.now() - 5 * minuteMs),
    state,
    sample_size: 40,
    budget_usd: "3.00",
    spent_usd: spent,
    rows: [],
    decision: { extract: null, search: null },
  });
  if (mode === "pilot-queued") return { runs: [fresh("queued", "0.00"), finished] };
  if (mode === "pilot-running") return { runs: [fresh("running", "0.64"), finished] };
  return { runs: [finished] };
}

// ---------------------------------------------------------------------------
// Places: rows, filters, counts

type PhoneState = "found" | "org_mobile" | "searching" | "missing";

function phoneState(place: Place): PhoneState {
  if (place.director?.phone) return "found";
  if (place.orgMobile) return "org_mobile";
  return place.level < 4 ? "searching" : "missing";
}

const isCityKind = (kind: string | null | undefined) => kind === "direct" || kind === "general";

const stageOf = (place: Place, index: number) => {
  if (stageNames[index] === "site" && place.site === null) return "skipped";
  return index < place.level ? "done" : "pending";
};

function callReason(place: Place): string | null {
  const reasons: string[] = [];
  if (place.replyShare < 0.2 && place.reviewsCount >= 5) reasons.push("не отвечают на отзывы");
  if (place.negative12m > 0 && place.replyShare < 0.5) reasons.push("свежий негатив без ответа");
  if (place.rating < 4.5) reasons.push("рейтинг ниже 4,5");
  if (!place.verifiedOwner) reasons.push("карточка не подтверждена владельцем");
  return reasons.length > 0 ? reasons.join("; ") : null;
}

function messengers(place: Place) {
  const list: PlaceRow["messengers"] = [];
  const mobile = place.director?.phone_kind === "mobile" ? place.director.phone : null;
  if (mobile && place.id % 3 === 0) list.push({ type: "whatsapp", href: `https://wa.me/${mobile.slice(1)}`, phone: mobile });
  if (mobile && place.id % 4 === 0) list.push({ type: "telegram", href: `https://t.me/${mobile}`, phone: mobile });
  if (place.orgMobile && place.id % 5 === 0) {
    list.push({ type: "whatsapp", href: `https://wa.me/${place.orgMobile.slice(1)}`, phone: place.orgMobile });
  }
  return list;
}

function placeRow(place: Place): PlaceRow {
  const director = place.director ? (({ handle: _handle, ...rest }) => rest)(place.director) : null;
  return {
    id: place.id,
    title: place.title,
    subtype: place.subtype,
    subtype_label: place.subtypeLabel,
    address: place.address,
    okrug_short: place.district?.okrugShort ?? null,
    district: place.district?.name ?? null,
    site_url: place.site,
    phones: [place.orgPhone, place.extraPhone].filter((p): p is string => p !== null),
    rating: place.rating,
    ratings_count: place.ratingsCount,
    reviews_count: place.reviewsCount,
    reply_share: place.replyShare,
    negative_12m: place.negative12m,
    verified_owner: place.verifiedOwner,
    director,
    org_mobile: place.orgMobile,
    org_mobile_source: place.orgMobileSource,
    org_phone: place.orgPhone,
    messengers: messengers(place),
    stages: {
      reviews: stageOf(place, 0),
      site: stageOf(place, 1),
      egrul: stageOf(place, 2),
      extract: stageOf(place, 3),
      search: stageOf(place, 4),
    },
    yandex_url: `https://yandex.ru/maps/org/${place.slug}/${100000000000 + place.id}/`,
    rating_2gis: place.rating2gis,
    reviews_2gis: place.reviews2gis,
    twogis_url: place.rating2gis === null ? null : `https://2gis.ru/${place.twogisCity}/firm/${700000000000 + place.id}`,
    call_reason: callReason(place),
    inn: place.inn,
  };
}

interface PlacesFilter {
  districtId: number | null;
  okrug: string | null;
  subtype: string | null;
  q: string | null;
  phone: string | null;
  phoneKind: string | null;
  ratingBelow: number | null;
}

function filterOf(source: { text(name: string): string | null; number(name: string): number | null }): PlacesFilter {
  return {
    districtId: source.number("district_id"),
    okrug: source.text("okrug"),
    subtype: source.text("subtype"),
    q: source.text("q")?.toLowerCase() ?? null,
    phone: source.text("phone"),
    phoneKind: source.text("phone_kind"),
    ratingBelow: source.number("rating_below"),
  };
}

function bodyReader(body: Record<string, unknown>) {
  return {
    text: (name: string) => {
      const value = body[name];
      return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
    },
    number: (name: string) => {
      const value = body[name];
      return typeof value === "number" && Number.isFinite(value) ? value : null;
    },
  };
}

const inScope = (filter: PlacesFilter) => (place: Place) =>
  (filter.districtId === null || place.district?.id === filter.districtId) &&
  (filter.okrug === null || place.district?.okrugShort === filter.okrug || place.district?.okrugName === filter.okrug) &&
  (filter.subtype === null || place.subtype === filter.subtype) &&
  (filter.q === null || place.title.toLowerCase().includes(filter.q));

const below = (threshold: number) => (place: Place) => place.rating > 0 && place.rating < threshold;

const matchesKind = (kind: string | null) => (place: Place) =>
  kind === null ||
  (kind === "mobile" && place.director?.phone_kind === "mobile") ||
  (kind === "city" && isCityKind(place.director?.phone_kind));

const matchesFilter = (filter: PlacesFilter) => (place: Place) =>
  inScope(filter)(place) &&
  (filter.phone === null || phoneState(place) === filter.phone) &&
  matchesKind(filter.phoneKind)(place) &&
  (filter.ratingBelow === null || below(filter.ratingBelow)(place));

export const lowRatingDefault = 4.8;

function placesPage(ctx: Ctx) {
  const targetId = ctx.query.int("target_id");
  if (targetId === null) fail(422, "target_id is required");
  const places = placesOf(ctx, targetId);
  const filter = filterOf(ctx.query);
  const limit = clampLimit(ctx.query.int("limit"), 50, 200);
  const cursor = ctx.query.int("cursor");
  const matched = places.filter(matchesFilter(filter));
  const rest = cursor === null ? matched : matched.filter((p) => p.id > cursor);
  const page = rest.slice(0, limit);
  const last = page[page.length - 1];
  const answer: { items: PlaceRow[]; next_cursor: string | null; counts?: Record<string, number> } = {
    items: page.map(placeRow),
    next_cursor: rest.length > limit && last ? String(last.id) : null,
  };
  if (cursor === null) {
    const scope = places.filter(inScope(filter));
    const count = (test: (p: Place) => boolean) => scope.filter(test).length;
    const found = scope.filter((p) => phoneState(p) === "found");
    answer.counts = {
      scope: scope.length,
      matched: matched.length,
      phone_found: found.length,
      phone_missing: count((p) => phoneState(p) === "missing"),
      searching: count((p) => phoneState(p) === "searching"),
      org_mobile: count((p) => phoneState(p) === "org_mobile"),
      rating_below: count(below(filter.ratingBelow ?? lowRatingDefault)),
      phone_mobile: found.filter(matchesKind("mobile")).length,
      phone_city: found.filter(matchesKind("city")).length,
    };
  }
  return answer;
}

function summaryCounts(places: readonly Place[]): PlacesSummaryCounts {
  const count = (test: (p: Place) => boolean) => places.filter(test).length;
  const rated = places.filter((p) => p.rating > 0);
  return {
    places: places.length,
    with_site: count((p) => p.site !== null),
    director_found: count((p) => p.director !== null),
    director_phone: count((p) => p.director?.phone != null),
    any_mobile: count((p) => p.director?.phone_kind === "mobile" || p.orgMobile !== null),
    avg_rating: rated.length === 0 ? null : round1(rated.reduce((sum, p) => sum + p.rating, 0) / rated.length),
    low_reply: count((p) => p.replyShare < 0.2 && p.reviewsCount >= 5),
    negative_12m: count((p) => p.negative12m > 0),
    closed: count((p) => p.closed),
  };
}

const byRussian = (a: string, b: string) => a.localeCompare(b, "ru");

function placesSummary(ctx: Ctx) {
  const targetId = ctx.query.int("target_id");
  if (targetId === null) fail(404, "Target not found");
  const places = placesOf(ctx, targetId);
  const okrugs = new Map<string, { name: string; districts: Map<number, Place[]> }>();
  for (const place of places) {
    const district = place.district;
    if (!district) continue;
    const okrug = okrugs.get(district.okrugShort) ?? { name: district.okrugName, districts: new Map<number, Place[]>() };
    okrugs.set(district.okrugShort, okrug);
    okrug.districts.set(district.id, [...(okrug.districts.get(district.id) ?? []), place]);
  }
  return {
    target_id: targetId,
    okrugs: [...okrugs]
      .sort(([a], [b]) => byRussian(a, b))
      .map(([short, okrug]) => ({
        name: okrug.name,
        short,
        counts: summaryCounts([...okrug.districts.values()].flat()),
        districts: [...okrug.districts]
          .map(([id, list]) => ({ id, name: list[0]?.district?.name ?? "", counts: summaryCounts(list) }))
          .sort((a, b) => byRussian(a.name, b.name)),
      })),
    unassigned: summaryCounts(places.filter((p) => p.district === null)),
  };
}

function placeCard(ctx: Ctx, place: Place): PlaceCard {
  const now = ctx.now();
  const seen = iso(now - (place.index % 20) * dayMs - hourMs);
  const row = placeRow(place);
  const sources: PlaceCard["sources"] = [
    {
      source: "yandex",
      external_id: String(100000000000 + place.id),
      title: place.title,
      address: place.address,
      url: row.yandex_url,
      rating: place.rating,
      ratings_count: place.ratingsCount,
      reviews_count: place.reviewsCount,
      verified_owner: place.verifiedOwner,
      advert: place.id % 9 === 0,
      categories: [place.subtypeLabel ?? "Организация"],
      aspects: null,
      last_seen_at: seen,
    },
  ];
  if (place.rating2gis !== null) {
    sources.push({
      source: "twogis",
      external_id: String(700000000000 + place.id),
      title: place.title,
      address: place.address,
      url: row.twogis_url,
      rating: place.rating2gis,
      ratings_count: place.reviews2gis,
      reviews_count: place.reviews2gis,
      verified_owner: null,
      advert: false,
      categories: [place.subtypeLabel ?? "Организация"],
      aspects: null,
      last_seen_at: seen,
    });
  }
  const findings: PlaceCard["findings"] = [];
  if (place.director) {
    findings.push({
      subject: "head",
      field: "fio",
      value: place.director.fio ?? "",
      source: place.director.reliability === "C" ? "llm" : "site",
      model: place.director.reliability === "C" ? "search:deepseek/deepseek-chat:exa" : null,
      url: place.site,
      verified: place.director.reliability === "A",
      match_level: place.director.reliability === "A" ? "exact" : "partial",
      near_fio: null,
      phone_kind: null,
      observed_at: seen,
    });
    if (place.director.phone) {
      findings.push({
        subject: "head",
        field: "phone",
        value: phoneDisplay(place.director.phone),
        source: "site",
        model: null,
        url: place.site,
        verified: true,
        match_level: "exact",
        near_fio: true,
        phone_kind: place.director.phone_kind,
        observed_at: seen,
      });
    }
  }
  if (place.inn) {
    findings.push({
      subject: "org",
      field: "inn",
      value: place.inn,
      source: "egrul",
      model: null,
      url: null,
      verified: true,
      match_level: "exact",
      near_fio: null,
      phone_kind: null,
      observed_at: seen,
    });
  }
  const replied = Math.round(place.reviewsCount * place.replyShare);
  return {
    ...row,
    sources,
    findings,
    reviews: {
      total: place.reviewsCount,
      sample: Math.min(50, place.reviewsCount),
      replied,
      negative: place.negative12m + (place.index % 4),
      negative_12m: place.negative12m,
      negative_12m_unanswered: Math.round(place.negative12m * (1 - place.replyShare)),
      last_review_at: iso(now - ((place.index % 30) + 1) * dayMs),
      last_negative_at: place.negative12m > 0 ? iso(now - ((place.index % 90) + 5) * dayMs) : null,
      fetched_at: seen,
    },
    egrul: place.inn
      ? {
          inn: place.inn,
          ogrn: `1${String(place.id).padStart(12, "0")}`,
          kpp: "000101001",
          name_full: `ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ "${place.title.replace(/^.*«|»$/g, "").toUpperCase()}"`,
          name_short: `ООО "${place.title.replace(/^.*«|»$/g, "")}"`,
          heads: egrulHeads(place),
          reg_date: `20${String(10 + (place.index % 14)).padStart(2, "0")}-0${1 + (place.index % 9)}-15`,
          liquidated: place.closed,
        }
      : null,
  };
}

// ---------------------------------------------------------------------------
// Lookups on one place

function headOf(place: Place): { fio: string; post: string | null; matches_director: boolean } | null {
  if (!place.inn) return null;
  const fio = place.headOther ?? place.director?.fio ?? null;
  if (!fio) return null;
  return { fio, post: "Директор", matches_director: place.headOther === null };
}

function egrulHeads(place: Place) {
  const head = headOf(place);
  if (!head) return [];
  const inn = place.id % 11 === 0 ? null : personalInn(`00${50000000 + place.id}`);
  return [{ fio: head.fio.toUpperCase(), post: "ДИРЕКТОР", inn }];
}

// Every fifth place waits for its head's INN from the register until this moment.
function headReadyAt(ctx: Ctx, place: Place): number | null {
  if (place.id % 5 !== 0) return 0;
  const starts = Object.values(placesState(ctx).lookups.get(place.id) ?? {});
  if (starts.length === 0) return null;
  return Math.min(...starts) + 3000;
}

function headInnState(ctx: Ctx, place: Place, now: number): PlaceEnrichment["head_inn"] {
  if (place.closed) return "closed";
  if (!place.inn) return "no_inn";
  if (place.id % 11 === 0) return "missing";
  const ready = headReadyAt(ctx, place);
  if (ready === null || now < ready) return "waiting";
  const known = placesState(ctx).headKnownAt;
  if (!known.has(place.id)) known.set(place.id, ready);
  return "ready";
}

function blockedReason(ctx: Ctx, place: Place, method: MethodCode): string | null {
  if (place.closed) return "place_closed";
  if (!place.inn) return "no_inn";
  if (place.id % 11 === 0) return "no_head_inn";
  if (method === "bothub") {
    if (ctx.switch("demo-bothub") === "off") return "method_off";
    if (ctx.switch("demo-collect") === "bothub-paused") return "method_paused";
    if (ctx.scenario === "problem") return "bothub_balance";
  }
  return null;
}

interface Timeline {
  queuedUntil: number;
  runningUntil: number;
}

function timeline(ctx: Ctx, method: MethodCode, from: number, started: number): Timeline {
  if (method === "bothub") return { queuedUntil: from + 1500, runningUntil: from + 4000 };
  const held = ctx.switch("demo-collect") === "enrich-limit" ? moscowMoment(started, 9, 40, 1) : from;
  const begin = Math.max(from, held);
  return { queuedUntil: begin + 15000, runningUntil: begin + 18000 };
}

function methodEntry(ctx: Ctx, place: Place, method: MethodCode, now: number): PlaceEnrichmentMethod {
  const started = placesState(ctx).lookups.get(place.id)?.[method];
  const blocked = blockedReason(ctx, place, method);
  const bothub = method === "bothub";
  const live = bothub ? null : telegramLive(ctx, ctx.call.methodPage);
  const entry: PlaceEnrichmentMethod = {
    method_code: method,
    available: blocked === null && started === undefined,
    blocked_reason: blocked,
    state: "none",
    unit_cost: bothub ? "1" : null,
    currency: bothub ? "credits" : null,
    phase: live?.phase ?? null,
    pause_reason: live?.pause_reason ?? null,
    job_id: null,
    requested_at: null,
    queue_ahead: null,
    eta_at: null,
    finished_at: null,
  };
  if (started === undefined) return entry;
  entry.job_id = place.id * 10 + (bothub ? 1 : 2);
  entry.requested_at = iso(started);
  const headReady = headReadyAt(ctx, place) ?? started;
  if (now < headReady) return { ...entry, state: "waiting_head_inn" };
  const steps = timeline(ctx, method, Math.max(started, headReady), started);
  if (now < steps.queuedUntil) {
    const held = !bothub && ctx.switch("demo-collect") === "enrich-limit";
    return {
      ...entry,
      state: "queued",
      queue_ahead: bothub ? 2 : 5,
      eta_at: iso(steps.runningUntil),
      ...(held ? { phase: "waiting_limit" as const, pause_reason: "day_cap" } : {}),
    };
  }
  if (now < steps.runningUntil) return { ...entry, state: "running", queue_ahead: 0, eta_at: iso(steps.runningUntil) };
  const noData = bothub && place.id % 4 === 0;
  return { ...entry, state: noData ? "no_data" : "found", finished_at: iso(steps.runningUntil) };
}

function enrichment(ctx: Ctx, place: Place): PlaceEnrichment {
  const now = ctx.now();
  const headInn = headInnState(ctx, place, now);
  const methods = (["bothub", "telegram"] as const).map((m) => methodEntry(ctx, place, m, now));
  const contacts: PlaceEnrichment["contacts"] = [];
  for (const method of methods) {
    if (method.state !== "found" || method.finished_at === null) continue;
    const phone = demoMobile(600000 + place.id * 2 + (method.method_code === "bothub" ? 0 : 1));
    const observedAt = method.finished_at;
    contacts.push({
      kind: "mobile_phone",
      value: phoneDisplay(phone),
      normalized: phone,
      source: method.method_code,
      observed_at: observedAt,
    });
    if (method.method_code === "telegram" && place.director) {
      const handle = place.director.handle;
      contacts.push({ kind: "telegram", value: `@${handle}`, normalized: handle, source: "telegram", observed_at: observedAt });
    }
  }
  const ready = headReadyAt(ctx, place);
  return {
    place_id: place.id,
    inn: place.inn,
    head: headOf(place),
    head_inn: headInn,
    egrul_wait_until: headInn === "waiting" && ready !== null ? iso(ready) : null,
    methods,
    contacts,
  };
}

function startLookup(ctx: Ctx, id: number) {
  const method = ctx.body.method_code;
  if (method !== "bothub" && method !== "telegram") fail(422, "Unknown method");
  const place = findPlace(ctx, id);
  const now = ctx.now();
  if (methodEntry(ctx, place, method, now).available) {
    const lookups = placesState(ctx).lookups;
    lookups.set(place.id, { ...lookups.get(place.id), [method]: now });
  }
  return enrichment(ctx, place);
}

// ---------------------------------------------------------------------------
// Hand-off and export

function chosenPlaces(ctx: Ctx, targetId: number, ids: unknown, filter: PlacesFilter): Place[] {
  const places = placesOf(ctx, targetId);
  if (Array.isArray(ids) && ids.length > 0) {
    const wanted = new Set(ids.map(Number));
    return places.filter((p) => wanted.has(p.id));
  }
  return places.filter(matchesFilter(filter));
}

export const companyOfPlace = (placeId: number) => 1000 + (placeId % universeSize);

function handoff(ctx: Ctx): HandoffResult {
  const targetId = Number(ctx.body.target_id);
  const chosen = chosenPlaces(ctx, targetId, ctx.body.place_ids, filterOf(bodyReader(ctx.body)));
  const now = ctx.now();
  const result: HandoffResult = {
    organization_ids: [],
    places: chosen.length,
    ready: 0,
    waiting_head_inn: 0,
    without_inn: 0,
    without_head_inn: 0,
    closed: 0,
  };
  for (const place of chosen) {
    const state = headInnState(ctx, place, now);
    if (state === "closed") result.closed++;
    else if (state === "no_inn") result.without_inn++;
    else if (state === "missing") result.without_head_inn++;
    else if (state === "waiting") result.waiting_head_inn++;
    else {
      result.ready++;
      result.organization_ids.push(companyOfPlace(place.id));
    }
  }
  return result;
}

function placesExport(ctx: Ctx) {
  const places = placesOf(ctx, Number(ctx.body.target_id));
  return startExport(ctx, "places", places.length);
}

// ---------------------------------------------------------------------------
// For the staff area: a target's places with the phone a give would use.

export interface PlaceNumber {
  placeId: number;
  company: string;
  person: string | null;
  phone: string | null;
  kind: "director_mobile" | "director_direct" | "person_mobile" | "office" | null;
  closed: boolean;
}

export function placeNumbers(ctx: Ctx, source: Record<string, unknown>): PlaceNumber[] {
  const targetId = Number(source.target_id);
  const chosen = chosenPlaces(ctx, targetId, source.place_ids, filterOf(bodyReader(source)));
  const onlyMobile = source.only_mobile === true;
  return chosen.map((place) => {
    const director = place.director;
    const options: [PlaceNumber["kind"], string | null | undefined][] = [
      ["director_mobile", director?.phone_kind === "mobile" ? director.phone : null],
      ["director_direct", director?.phone_kind === "direct" ? director.phone : null],
      ["person_mobile", place.orgMobile],
      ["office", place.orgPhone],
    ];
    const chosenPhone = options.find(([kind, phone]) => phone && (!onlyMobile || kind === "director_mobile" || kind === "person_mobile"));
    return {
      placeId: place.id,
      company: place.title,
      person: director?.fio ?? null,
      phone: chosenPhone?.[1] ?? null,
      kind: chosenPhone?.[0] ?? null,
      closed: place.closed,
    };
  });
}

export function placesTargetLabel(ctx: Ctx, targetId: number): string | null {
  const target = placesTargets(ctx).find((t) => t.id === targetId);
  return target ? `${target.business_type_label} · ${target.city_name}` : null;
}

// ---------------------------------------------------------------------------

const routes = router([
  get("/places/overview", overview),
  get("/places/targets", (ctx) => ({ items: placesTargets(ctx) })),
  post("/places/targets", createTarget),
  post("/places/targets/#/pause", (ctx, p) => pauseTarget(ctx, p.id())),
  post("/places/targets/#/resume", (ctx, p) => resumeTarget(ctx, p.id())),
  post("/places/robot/start", (ctx) => setRobot(ctx, true)),
  post("/places/robot/stop", (ctx) => setRobot(ctx, false)),
  get("/places/summary", placesSummary),
  get("/places", placesPage),
  post("/places/bothub-handoff", handoff),
  get("/places/pilot", pilotRuns),
  post("/places/exports", placesExport),
  get("/places/#", (ctx, p) => placeCard(ctx, findPlace(ctx, p.id()))),
  get("/places/#/enrichment", (ctx, p) => enrichment(ctx, findPlace(ctx, p.id()))),
  post("/places/#/enrich", (ctx, p) => startLookup(ctx, p.id())),
  get("/lookups/cities", () => placeCities.map(({ code, name }) => ({ code, name }))),
  get("/lookups/business-types", () => businessTypes.map((t) => ({ ...t }))),
]);

export function placesArea(ctx: Ctx) {
  if (ctx.isGet && ctx.switch("demo-collect") === "hang" && /^\/places(\/|$)/.test(ctx.request.path)) return ctx.hang();
  return routes(ctx);
}
