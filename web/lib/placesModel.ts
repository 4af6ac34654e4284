// Texts and rules of the places collection: the robot, its sources and
// targets, money, districts, the places list, hand-offs and the workbook.

import { dayDifference, formatDayMonth, formatNumber, formatWhen, pluralRu, toDate, type Moment } from "./format";
import type {
  BusinessType,
  HandoffResult,
  PilotRun,
  PlaceDirector,
  PlaceRow,
  PlacesFilter,
  PlacesOverview,
  PlacesSummary,
  PlacesSummaryCounts,
  PlacesTarget,
  PlacesTargetCounts,
} from "./records";
import { companyDisplayName } from "./titles";
import type { Tone } from "./vocab";
import type { XlsxColumn, XlsxValue } from "./xlsxWriter";

export const dot = " · ";

const upperFirst = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

// A server amount that may come as text; unreadable values count as 0.
export function amountOf(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

// ---------------------------------------------------------------------------
// Targets and ratings

export function targetLabel(target: Pick<PlacesTarget, "business_type_label" | "city_name">): string {
  return `${target.business_type_label}${dot}${target.city_name}`;
}

export const lowRatingThreshold = 4.8;

// "4,8"; "—" without a rating.
export function formatRating(value: number | string | null | undefined): string {
  return formatNumber(value, 1);
}

// ---------------------------------------------------------------------------
// Pause reasons

interface PauseText {
  short: string;
  long?: string;
}

export const robotPauseTexts: Readonly<Record<string, PauseText>> = {
  yandex_captcha: { short: "Яндекс попросил капчу" },
  yandex_errors: { short: "Яндекс Карты не разбираются", long: "Яндекс Карты не разбираются — пауза на час" },
  egrul_captcha: { short: "Сайт налоговой попросил капчу" },
  egrul_errors: { short: "ЕГРЮЛ не отвечает", long: "ЕГРЮЛ не отвечает — пауза на час" },
  daily_quota: { short: "Дневной лимит мест исчерпан", long: "Дневной лимит мест исчерпан — продолжу завтра" },
  budget_day: {
    short: "Дневной бюджет на нейросети исчерпан",
    long: "Дневной бюджет на нейросети исчерпан — продолжу завтра",
  },
  budget_month: { short: "Месячный бюджет на нейросети исчерпан" },
  llm_credits: { short: "Кончились деньги на нейросети" },
  llm_key: { short: "Нейросети не принимают ключ" },
  llm_unreachable: { short: "Нет связи с нейросетями" },
  llm_errors: { short: "Модель отвечает с ошибками", long: "Модель отвечает с ошибками — пауза на час" },
  llm_rate: { short: "Нейросети просят подождать", long: "Нейросети просят подождать минуту" },
  twogis_key: { short: "2ГИС не принимает ключ" },
  twogis_captcha: { short: "2ГИС попросил капчу" },
  twogis_errors: { short: "2ГИС не отвечает", long: "2ГИС не отвечает — пауза на час" },
};

const hasOwn = (record: object, key: string) => Object.prototype.hasOwnProperty.call(record, key);
const pauseTextOf = (reason: string): PauseText | undefined => (hasOwn(robotPauseTexts, reason) ? robotPauseTexts[reason] : undefined);

export const temporaryReasons: ReadonlySet<string> = new Set([
  "yandex_captcha",
  "yandex_errors",
  "egrul_captcha",
  "egrul_errors",
  "twogis_captcha",
  "twogis_errors",
  "llm_errors",
  "llm_rate",
  "daily_quota",
  "budget_day",
]);

export const personReasons: ReadonlySet<string> = new Set(["llm_credits", "llm_key", "twogis_key"]);

const soon = "скоро";

// When a paused thing goes on, in words.
export function resumeWhen(moment: Moment, now: Date): string | null {
  const date = toDate(moment);
  if (!date) return null;
  if (date.getTime() <= now.getTime()) return soon;
  const days = dayDifference(date, now);
  if (days === 1 && date.getHours() === 0 && date.getMinutes() === 0) return "завтра";
  if (days >= 2) return formatDayMonth(date);
  return formatWhen(date, now);
}

export function pauseCaption(reason: string | null | undefined, until: Moment, now: Date): string | null {
  if (!reason) return null;
  const text = pauseTextOf(reason);
  const short = text?.short ?? "Робот на паузе";
  if (personReasons.has(reason)) return short;
  const when = resumeWhen(until, now);
  if (when !== null && when !== soon) return `${short} — продолжу ${when}`;
  return text?.long ?? short;
}

type Overviewish = Pick<PlacesOverview, "robot"> & { resources?: PlacesOverview["resources"] | null };

// The robot's resume time: its own without a source list, else the one of
// the first source paused for the same reason.
export function robotResumeTime(overview: Overviewish): string | null {
  const reason = overview.robot.pause_reason;
  if (!reason || reason === "daily_quota") return null;
  if (!overview.resources) return overview.robot.paused_until ?? null;
  return overview.resources.find((source) => source.reason === reason && source.paused_until)?.paused_until ?? null;
}

// ---------------------------------------------------------------------------
// The robot

export interface RobotContext {
  now: Date;
  total: number;
  active: number;
  paused: number;
  // Absent when some active target does not say.
  workLeft: number | null;
  nextAt: string | null;
  today: PlacesOverview["today"] | null;
  resumeAt: string | null;
  background: PlacesOverview["background"] | null;
}

export interface RobotStatus {
  label: string;
  tone: Tone;
  live: boolean;
  caption: string | null;
  running: boolean;
}

export function activeWork(targets: readonly PlacesTarget[]): { workLeft: number | null; nextAt: string | null } {
  const active = targets.filter((t) => t.state === "active");
  let workLeft: number | null = 0;
  let nextAt: string | null = null;
  for (const target of active) {
    if (target.work_left === null || target.work_left === undefined) workLeft = null;
    else if (workLeft !== null) {
      workLeft += target.work_left + (target.collect.state === "pending" || target.collect.state === "running" ? 1 : 0);
    }
    const next = target.collect.next_at;
    if (next && (nextAt === null || next < nextAt)) nextAt = next;
  }
  return { workLeft, nextAt };
}

export function robotContext(overview: PlacesOverview, now: Date): RobotContext {
  const targets = overview.targets ?? [];
  return {
    now,
    total: targets.length,
    active: targets.filter((t) => t.state === "active").length,
    paused: targets.filter((t) => t.state === "paused").length,
    ...activeWork(targets),
    today: overview.today ?? null,
    resumeAt: robotResumeTime(overview),
    background: overview.background ?? null,
  };
}

const placesWord = (n: number) => pluralRu(n, "место", "места", "мест");

function backgroundText(background: PlacesOverview["background"] | null): string | null {
  if (!background) return null;
  const parts: string[] = [];
  if (background.twogis_left > 0) parts.push(`2ГИС: ${formatNumber(background.twogis_left)} ${placesWord(background.twogis_left)}`);
  if (background.heads_left > 0) parts.push(`ИНН директоров: ${formatNumber(background.heads_left)}`);
  return parts.length > 0 ? `Дособираю ${parts.join(", ")}` : null;
}

function heartbeatSince(moment: Moment, now: Date): string {
  if (!toDate(moment)) return "";
  return ` с ${formatWhen(moment, now).replace(/^в /, "")}`;
}

export function robotStatus(robot: PlacesOverview["robot"] | null | undefined, ctx: RobotContext): RobotStatus {
  if (!robot || !robot.enabled || robot.state === "disabled") {
    return { label: "Выключен", tone: "faded", live: false, caption: "Работать постоянно", running: false };
  }
  if (robot.worker_stale) {
    return {
      label: "Не отвечает",
      tone: "error",
      live: false,
      caption: `Обработчик на сервере молчит${heartbeatSince(robot.last_heartbeat_at, ctx.now)} — сообщите администратору`,
      running: true,
    };
  }
  if (robot.state === "running") {
    const left = ctx.today ? Math.max(0, ctx.today.daily_quota - ctx.today.places_started) : 0;
    const caption =
      pauseCaption(robot.pause_reason, ctx.resumeAt, ctx.now) ??
      (ctx.workLeft === 0 ? backgroundText(ctx.background) : null) ??
      (left > 0 ? `Сегодня ещё ${formatNumber(left)} ${placesWord(left)}` : null);
    return { label: "Работает", tone: "success", live: true, caption, running: true };
  }
  if (robot.state === "idle") {
    if (ctx.active > 0 && ctx.workLeft === 0) {
      const when = resumeWhen(ctx.nextAt, ctx.now);
      const caption = when !== null && when !== soon ? `Карты проверю снова ${when}` : "Новые места появятся с новым сбором";
      return { label: "Всё собрано", tone: "success", live: false, caption, running: true };
    }
    const caption =
      ctx.active > 0
        ? ctx.workLeft !== null
          ? "Пауза между запросами — продолжу сам"
          : null
        : ctx.total === 0
          ? "Нечего собирать — добавьте сбор"
          : ctx.paused > 0
            ? "Все сборы на паузе"
            : "Все сборы готовы";
    return { label: "Ждёт", tone: "faded", live: false, caption, running: true };
  }
  const reason = robot.pause_reason;
  const caption = pauseCaption(reason, ctx.resumeAt, ctx.now);
  if (reason && temporaryReasons.has(reason)) return { label: "Ждёт", tone: "warning", live: false, caption, running: true };
  const tone: Tone = reason && reason !== "llm_unreachable" ? "error" : "warning";
  return { label: "Пауза", tone, live: false, caption, running: true };
}

// ---------------------------------------------------------------------------
// Sources

export type PlacesSource = PlacesOverview["resources"][number];

export const sourceOrder = ["yandex", "twogis", "sites", "egrul", "llm"] as const;

export const defaultSourceLabels: Readonly<Record<string, string>> = {
  yandex: "Яндекс Карты",
  twogis: "2ГИС",
  sites: "Сайты",
  egrul: "ЕГРЮЛ",
  llm: "Нейросети",
};

// The fixed order first, other codes after them as the server sent them.
export function orderSources<T extends { code: string }>(sources: readonly T[]): T[] {
  const rank = (code: string) => {
    const i = (sourceOrder as readonly string[]).indexOf(code);
    return i < 0 ? sourceOrder.length : i;
  };
  return sources
    .map((source, index) => ({ source, index }))
    .sort((a, b) => rank(a.source.code) - rank(b.source.code) || a.index - b.index)
    .map((entry) => entry.source);
}

export interface SourceStatus {
  label: string;
  tone: Tone;
  note: string;
  short: string | null;
}

interface SourceReasonClass {
  long: string;
  short: string;
  severe: boolean;
  person: boolean;
}

function classifySourceReason(reason: string): SourceReasonClass {
  const r = reason.toLowerCase();
  const plain = (long: string, short: string): SourceReasonClass => ({ long, short, severe: false, person: false });
  if (r.includes("captcha")) return plain("Капча", "капча");
  if (r.endsWith("_errors")) return plain("Ошибки — пауза на час", "ошибки");
  if (r.endsWith("_rate")) return plain("Просят подождать", "просят подождать");
  if (r.includes("credit") || r.includes("balance")) {
    return { long: "Кончились деньги", short: "нет денег", severe: true, person: true };
  }
  if (r.includes("key") || r.includes("auth")) {
    return { long: "Не принимает ключ", short: "ключ не принят", severe: true, person: true };
  }
  if (r.includes("budget")) return { long: "Бюджет исчерпан", short: "бюджет исчерпан", severe: r.includes("month"), person: false };
  if (r.includes("limit") || r.includes("quota")) return plain("Лимит исчерпан", "лимит");
  if (r.includes("network") || r.includes("unreachable") || r.includes("region")) return plain("Нет связи", "нет связи");
  return plain("Источник на паузе", "пауза");
}

// "в 14:30" → "до 14:30", "завтра" → "до завтра", "5 марта" → "до 5 марта".
function untilPart(when: string): string | null {
  if (when === soon) return null;
  if (when.startsWith("в ")) return `до ${when.slice(2)}`;
  if (when === "завтра") return "до завтра";
  if (when.startsWith("завтра в ")) return `до завтра ${when.slice("завтра в ".length)}`;
  return `до ${when}`;
}

export function sourceStatus(source: PlacesSource, now: Date): SourceStatus {
  const label = source.label || defaultSourceLabels[source.code] || source.code;
  const requests = source.requests_today ?? 0;
  const requestNote = `${formatNumber(requests)} ${pluralRu(requests, "запрос", "запроса", "запросов")} сегодня`;
  if (source.state === "ok") return { label, tone: "success", note: requestNote, short: null };
  if (source.state === "waiting") return { label, tone: "information", note: `Пауза между запросами${dot}${requestNote}`, short: null };
  if (source.state !== "paused") return { label, tone: "faded", note: "Выключено", short: null };
  const reason = source.reason ?? "";
  const kind = classifySourceReason(reason);
  const entry = reason ? pauseTextOf(reason) : undefined;
  const long = entry?.short ?? kind.long;
  const when = kind.person ? null : resumeWhen(source.paused_until, now);
  let note: string;
  if (entry) note = pauseCaption(reason, kind.person ? null : source.paused_until, now) ?? long;
  else note = when !== null && when !== soon ? `${long} — продолжу ${when}` : long;
  const until = when === null ? null : untilPart(when);
  return {
    label,
    tone: kind.severe ? "error" : "warning",
    note,
    short: until ? `${kind.short} ${until}` : kind.short,
  };
}

// ---------------------------------------------------------------------------
// Targets

export interface StatusMark {
  label: string;
  tone: Tone;
  live: boolean;
}

export function targetStatus(target: PlacesTarget, working: boolean): StatusMark | null {
  if (target.state === "paused") return { label: "Пауза", tone: "warning", live: false };
  const places = target.counts?.places ?? 0;
  if (target.state === "done" || (target.collect.state === "done" && target.work_left === 0 && places > 0)) {
    return { label: "Готов", tone: "success", live: false };
  }
  if (target.collect.state === "pending" && places === 0) return { label: "В очереди", tone: "faded", live: false };
  if (working) return { label: "Идёт", tone: "success", live: true };
  return null;
}

export function collectProgress(collect: PlacesTarget["collect"], now: Date): string | null {
  if (collect.state === "done") {
    const when = resumeWhen(collect.next_at, now);
    return when !== null && when !== soon ? `Карта собрана${dot}снова ${when}` : null;
  }
  if (collect.state === "incomplete") {
    const n = collect.tiles_incomplete;
    if (n > 0) {
      return `Карта: ${formatNumber(n)} ${pluralRu(n, "участок не дочитан", "участка не дочитаны", "участков не дочитаны")}`;
    }
    return "Карта собрана не вся";
  }
  if (!(collect.tiles_total > 0)) return null;
  const total = collect.tiles_total;
  return `Карта: ${formatNumber(collect.tiles_done)} из ${formatNumber(total)} ${pluralRu(total, "участка", "участков", "участков")}`;
}

export interface FunnelBucket {
  key: "phone" | "director" | "site" | "reviews";
  label: string;
  tone: Tone;
  value: number;
}

// Each stage counts places that reached it but not the next, even when the
// server's counters are not monotone.
export function funnelBuckets(counts: Partial<PlacesTargetCounts> | null | undefined): {
  buckets: FunnelBucket[];
  rest: number;
  total: number;
} {
  const phone = Math.max(0, counts?.director_phone ?? 0);
  const director = Math.max(counts?.director_found ?? 0, phone);
  const site = Math.max(counts?.sites_done ?? 0, director);
  const reviews = Math.max(counts?.reviews_done ?? 0, site);
  const total = Math.max(counts?.places ?? 0, reviews);
  const buckets: FunnelBucket[] = [
    { key: "phone", label: "С телефоном директора", tone: "success", value: phone },
    { key: "director", label: "Директор без телефона", tone: "warning", value: director - phone },
    { key: "site", label: "Сайт прочитан", tone: "information", value: site - director },
    { key: "reviews", label: "Отзывы собраны", tone: "faded", value: reviews - site },
  ];
  return { buckets, rest: total - reviews, total };
}

// ---------------------------------------------------------------------------
// Money

function padFraction(text: string, digits: number): string {
  const [whole, fraction = ""] = text.split(",");
  return `${whole},${fraction.padEnd(digits, "0")}`;
}

export function formatUsd(amount: number | string | null | undefined): string {
  if (amount === null || amount === undefined) return "—";
  if (typeof amount === "string" && amount.trim() === "") return "—";
  const value = typeof amount === "number" ? amount : Number(amount);
  if (!Number.isFinite(value)) return "—";
  const size = Math.abs(value);
  let digits: string;
  if (Number.isInteger(size)) digits = formatNumber(size);
  else if (size < 0.1) digits = padFraction(formatNumber(size, 4), 2);
  else digits = padFraction(formatNumber(size, 2), 2);
  return `${value < 0 ? "\u2212" : ""}$${digits}`;
}

export function spendPercent(spent: unknown, limit: unknown): number {
  const l = amountOf(limit);
  if (l <= 0) return 0;
  return Math.min(100, Math.max(0, (amountOf(spent) / l) * 100));
}

// ---------------------------------------------------------------------------
// New targets and business types

function slug(text: string): string {
  const cut = text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 40);
  return cut === "" ? "x" : cut;
}

const two = (n: number) => String(n).padStart(2, "0");

// The same pair on the same day gives the same key, so a repeated send
// cannot make a second target.
export function targetIdempotencyKey(cityCode: string, businessTypeCode: string, now: Date = new Date()): string {
  const day = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  return `arkvel-places-${slug(cityCode)}-${slug(businessTypeCode)}-${day}`;
}

export interface BusinessTypeGroup {
  label: string | null;
  types: BusinessType[];
}

export function groupBusinessTypes(types: readonly BusinessType[]): BusinessTypeGroup[] {
  const groups: BusinessTypeGroup[] = [];
  for (const type of types) {
    const label = type.group?.trim() || null;
    const last = groups[groups.length - 1];
    const group = last && last.label === label ? last : groups.find((g) => g.label === label);
    if (group) group.types.push(type);
    else groups.push({ label, types: [type] });
  }
  return groups;
}

// ---------------------------------------------------------------------------
// Model comparison

export function pilotRunsShown(runs: readonly PilotRun[]): { shown: PilotRun | null; fresh: PilotRun | null } {
  const newestFirst = runs
    .map((run, index) => ({ run, index }))
    .sort((a, b) => (a.run.created_at < b.run.created_at ? 1 : a.run.created_at > b.run.created_at ? -1 : a.index - b.index))
    .map((entry) => entry.run);
  const shown = newestFirst.find((run) => run.rows.length > 0) ?? null;
  const first = newestFirst[0] ?? null;
  return { shown, fresh: first !== null && first !== shown ? first : null };
}

export function pilotStatus(state: string): StatusMark {
  switch (state) {
    case "queued":
      return { label: "в очереди", tone: "faded", live: false };
    case "running":
      return { label: "идёт", tone: "information", live: true };
    case "done":
      return { label: "готова", tone: "success", live: false };
    case "stopped":
      return { label: "остановлена", tone: "warning", live: false };
    case "failed":
      return { label: "не удалась", tone: "error", live: false };
    default:
      return { label: "состояние неизвестно", tone: "faded", live: false };
  }
}

// ---------------------------------------------------------------------------
// Districts

export const okrugOrder = ["ЦАО", "САО", "СВАО", "ВАО", "ЮВАО", "ЮАО", "ЮЗАО", "ЗАО", "СЗАО", "ЗелАО", "НАО", "ТАО"] as const;

export function orderOkrugs<T extends { short: string }>(okrugs: readonly T[]): T[] {
  const rank = (short: string) => {
    const i = (okrugOrder as readonly string[]).indexOf(short);
    return i < 0 ? okrugOrder.length : i;
  };
  return okrugs
    .map((okrug, index) => ({ okrug, index }))
    .sort((a, b) => rank(a.okrug.short) - rank(b.okrug.short) || a.index - b.index)
    .map((entry) => entry.okrug);
}

export function districtLabel(name: string | null | undefined): string {
  const collapsed = (name ?? "").replace(/\s+/g, " ").trim();
  if (collapsed === "") return "—";
  const stripped = collapsed
    .replace(/^(район|поселение|посёлок|поселок|городской округ|муниципальный округ)\s+/iu, "")
    .replace(/\s+район$/iu, "")
    .trim();
  return stripped === "" ? collapsed : stripped;
}

const russianCollator = new Intl.Collator("ru");

export function sortDistricts<T extends { name: string }>(districts: readonly T[]): T[] {
  return [...districts].sort((a, b) => russianCollator.compare(districtLabel(a.name), districtLabel(b.name)));
}

export interface SummedCounts {
  places: number;
  with_site: number;
  director_found: number;
  director_phone: number;
  any_mobile: number | null;
  low_reply: number;
  negative_12m: number;
  closed: number;
  avg_rating: number | null;
}

// Every okrug's counts and the unassigned ones together; the rating is
// weighted by places.
export function sumCounts(summary: PlacesSummary | null | undefined): SummedCounts {
  const sum: SummedCounts = {
    places: 0,
    with_site: 0,
    director_found: 0,
    director_phone: 0,
    any_mobile: null,
    low_reply: 0,
    negative_12m: 0,
    closed: 0,
    avg_rating: null,
  };
  if (!summary) return sum;
  const entries: PlacesSummaryCounts[] = [...summary.okrugs.map((o) => o.counts), summary.unassigned].filter(Boolean);
  let weighted = 0;
  let weight = 0;
  for (const c of entries) {
    sum.places += c.places ?? 0;
    sum.with_site += c.with_site ?? 0;
    sum.director_found += c.director_found ?? 0;
    sum.director_phone += c.director_phone ?? 0;
    sum.low_reply += c.low_reply ?? 0;
    sum.negative_12m += c.negative_12m ?? 0;
    sum.closed += c.closed ?? 0;
    if (typeof c.any_mobile === "number") sum.any_mobile = (sum.any_mobile ?? 0) + c.any_mobile;
    const rating = c.avg_rating;
    if (typeof rating === "number" && Number.isFinite(rating) && c.places >= 1) {
      weighted += rating * c.places;
      weight += c.places;
    }
  }
  sum.avg_rating = weight > 0 ? Math.round((weighted / weight) * 10) / 10 : null;
  return sum;
}

// ---------------------------------------------------------------------------
// The places list

export type PhoneTab = "all" | "found" | "org_mobile" | "missing" | "searching";
export type PhoneKind = "any" | "mobile" | "city";

export const phoneTabs: readonly { value: PhoneTab; label: string }[] = [
  { value: "all", label: "Все" },
  { value: "found", label: "С телефоном" },
  { value: "org_mobile", label: "Мобильный организации" },
  { value: "missing", label: "Не нашли" },
  { value: "searching", label: "Ещё ищем" },
];

export const phoneKinds: readonly { value: PhoneKind; label: string }[] = [
  { value: "any", label: "Любой" },
  { value: "mobile", label: "Мобильный" },
  { value: "city", label: "Городской" },
];

// The first page's count behind each tab and kind.
export const tabCountKey: Readonly<Record<PhoneTab, string>> = {
  all: "scope",
  found: "phone_found",
  org_mobile: "org_mobile",
  missing: "phone_missing",
  searching: "searching",
};

export const kindCountKey: Readonly<Record<Exclude<PhoneKind, "any">, string>> = {
  mobile: "phone_mobile",
  city: "phone_city",
};

export interface ListChoice {
  districtId: number | null;
  tab: PhoneTab;
  kind: PhoneKind;
  lowRating: boolean;
}

export function placesFilterOf(targetId: number, choice: ListChoice): PlacesFilter {
  return {
    target_id: targetId,
    district_id: choice.districtId,
    phone: choice.tab === "all" ? null : choice.tab,
    phone_kind: choice.tab === "found" && choice.kind !== "any" ? choice.kind : null,
    rating_below: choice.lowRating ? lowRatingThreshold : null,
  };
}

export type DirectorPhoneKind = "mobile" | "direct" | "general";

export interface PhoneKindMark {
  label: string;
  title: string;
  hint: string;
  tone: Tone;
  spoken: string;
  group?: "mobile" | "city";
}

export const directorPhoneKinds: Readonly<Record<DirectorPhoneKind, PhoneKindMark>> = {
  mobile: {
    label: "мобильный",
    title: "Мобильный директора",
    hint: "Мобильный номер рядом с ФИО директора — скорее всего, ответит сам директор.",
    tone: "success",
    spoken: "Мобильный номер директора",
    group: "mobile",
  },
  direct: {
    label: "прямой",
    title: "Городской, прямой",
    hint: "Городской номер рядом с ФИО директора, не совпадает с общим — кабинет или приёмная.",
    tone: "information",
    spoken: "Прямой городской номер директора",
    group: "city",
  },
  general: {
    label: "общий",
    title: "Городской, общий",
    hint: "Номер организации — как на картах или в шапке сайта, бывает 8-800. Ответит администратор — попросите директора.",
    tone: "faded",
    spoken: "Общий номер организации",
    group: "city",
  },
};

export const emailOnlyMark: PhoneKindMark = {
  label: "почта",
  title: "Только почта",
  hint: "Телефона директора нет — есть его почта.",
  tone: "warning",
  spoken: "Только почта директора",
};

export const directorLegend =
  "Значок перед ФИО — какой номер директора нашли: зелёный — мобильный, синий — прямой городской, серый — общий номер организации, почта — только почта. «Мобильный организации» — номер самой организации с карт, сайта или мессенджера, не директора: он стоит, когда номера директора нет.";

export const sharedPhoneHint = "Этот же номер стоит на карточке или сайте организации — может ответить администратор, попросите директора.";

export function directorKindOf(director: PlaceDirector): DirectorPhoneKind {
  return director.phone_kind === "mobile" || director.phone_kind === "direct" ? director.phone_kind : "general";
}

// The mark before a director's name: the phone's kind, or the e-mail when
// there is only an e-mail.
export function directorMark(director: PlaceDirector): PhoneKindMark {
  if (!director.phone?.trim() && director.email?.trim()) return emailOnlyMark;
  return directorPhoneKinds[directorKindOf(director)];
}

export function sharedPhone(director: PlaceDirector | null | undefined): boolean {
  if (!director?.phone?.trim() || director.phone_shared !== true) return false;
  return director.phone_kind === "mobile" || director.phone_kind === "direct";
}

export const orgMobileSources: Readonly<Record<string, string>> = {
  site: "с сайта",
  whatsapp: "WhatsApp",
  maps: "с карт",
  telegram: "Telegram",
  max: "MAX",
  viber: "Viber",
  llm: "из поиска",
};

export function orgMobileSourceLabel(source: string | null | undefined): string | null {
  return (source && hasOwn(orgMobileSources, source) ? orgMobileSources[source] : undefined) ?? null;
}

export function orgMobileLabel(source: string | null | undefined): string {
  const label = orgMobileSourceLabel(source);
  return label ? `мобильный организации${dot}${label}` : "мобильный организации";
}

export const isStagePending = (place: Pick<PlaceRow, "stages">) => place.stages?.egrul === "pending" || place.stages?.extract === "pending";

// ---------------------------------------------------------------------------
// Hand-off and selection

export function handoffText(result: HandoffResult): { tone: "warning" | "information"; text: string } {
  const notes: string[] = [];
  if (result.waiting_head_inn > 0) {
    const n = result.waiting_head_inn;
    notes.push(
      `${formatNumber(n)} ${pluralRu(n, "ждёт", "ждут", "ждут")} ИНН директора из налоговой — робот достанет его сам, отправьте их позже тем же выбором`,
    );
  }
  if (result.without_inn > 0) notes.push(`у ${formatNumber(result.without_inn)} не нашёлся ИНН компании — BotHub их не найдёт`);
  if (result.without_head_inn > 0) notes.push(`у ${formatNumber(result.without_head_inn)} в выписке нет директора с личным ИНН`);
  if (result.closed > 0) notes.push(`${formatNumber(result.closed)} ${pluralRu(result.closed, "закрыто", "закрыты", "закрыты")}`);
  const ids = result.organization_ids.length;
  if (ids === 0) {
    return { tone: "warning", text: `Отправить в BotHub пока некого${notes.length > 0 ? `: ${notes.join("; ")}` : ""}.` };
  }
  const head = `В BotHub ${pluralRu(ids, "уходит", "уходят", "уходят")} ${formatNumber(ids)} ${pluralRu(ids, "компания", "компании", "компаний")}`;
  return { tone: "information", text: notes.length > 0 ? `${head}. Остальные: ${notes.join("; ")}.` : `${head}.` };
}

const tabWords: Readonly<Partial<Record<PhoneTab, string>>> = {
  missing: "телефон не нашли",
  found: "с телефоном",
  org_mobile: "мобильный организации",
  searching: "ещё ищем",
};

const kindWords: Readonly<Partial<Record<PhoneKind, string>>> = { mobile: "мобильные", city: "городские" };

// A name for what is handed on: the target, the district, what was chosen,
// and the day.
export function selectionName(
  target: Pick<PlacesTarget, "business_type_label" | "city_name">,
  district: string | null,
  chosen: number | null,
  choice: Pick<ListChoice, "tab" | "kind" | "lowRating">,
  now: Date = new Date(),
): string {
  const parts = [targetLabel(target)];
  if (district) parts.push(district);
  if (chosen !== null) parts.push(`${formatNumber(chosen)} ${placesWord(chosen)}`);
  else {
    const tab = tabWords[choice.tab];
    if (tab) parts.push(tab);
    const kind = choice.tab === "found" ? kindWords[choice.kind] : undefined;
    if (kind) parts.push(kind);
    if (choice.lowRating) parts.push(`рейтинг ниже ${formatRating(lowRatingThreshold)}`);
  }
  parts.push(formatDayMonth(now));
  return parts.join(dot).slice(0, 160);
}

// The chosen places among the rows shown, in shown order, then the other
// chosen ones in the order chosen, as far as their rows were ever seen.
export function pickSelectedRows(
  chosenIds: readonly number[],
  shown: readonly PlaceRow[],
  seen: ReadonlyMap<number, PlaceRow>,
): PlaceRow[] {
  const chosen = new Set(chosenIds);
  const picked = shown.filter((row) => chosen.has(row.id));
  const taken = new Set(picked.map((row) => row.id));
  for (const id of chosenIds) {
    if (taken.has(id)) continue;
    const row = seen.get(id);
    if (row) {
      picked.push(row);
      taken.add(id);
    }
  }
  return picked;
}

// ---------------------------------------------------------------------------
// The local workbook

export const workbookColumns: readonly XlsxColumn[] = [
  { header: "Название", width: 36, kind: "text" },
  { header: "Рейтинг", width: 10, kind: "decimal1" },
  { header: "Директор", width: 32, kind: "text" },
  { header: "Телефон", width: 22, kind: "text" },
  { header: "Тип номера", width: 26, kind: "text" },
  { header: "Почта", width: 30, kind: "text" },
  { header: "Повод для звонка", width: 44, kind: "text" },
];

const trimmedOrNull = (text: string | null | undefined) => {
  const trimmed = text?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
};

export function workbookRow(place: PlaceRow): XlsxValue[] {
  const rating = typeof place.rating === "number" ? place.rating : place.rating == null ? NaN : Number(place.rating);
  const director = place.director;
  const named = trimmedOrNull(director?.fio) !== null;
  let phone: string | null = null;
  let kind: string | null = null;
  if (named && director) {
    phone = trimmedOrNull(director.phone);
    if (phone !== null) kind = directorPhoneKinds[directorKindOf(director)].title;
  }
  if (phone === null) {
    const ownMobile = trimmedOrNull(place.org_mobile);
    if (ownMobile !== null && trimmedOrNull(director?.phone) === null) {
      phone = ownMobile;
      kind = upperFirst(orgMobileLabel(place.org_mobile_source));
    }
  }
  return [
    place.title,
    Number.isFinite(rating) && rating > 0 ? rating : null,
    named ? (director?.fio ?? null) : null,
    phone,
    kind,
    named ? trimmedOrNull(director?.email) : null,
    trimmedOrNull(place.call_reason),
  ];
}

export function localWorkbookName(
  target: Pick<PlacesTarget, "business_type_label" | "city_name">,
  places: number,
  now: Date = new Date(),
): string {
  const day = `${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}`;
  return `Гео сбор — ${target.business_type_label} — ${target.city_name} — ${formatNumber(places)} ${placesWord(places)} — ${day}.xlsx`;
}

// ---------------------------------------------------------------------------
// The place card

export const reliabilityLevels: Readonly<Record<"A" | "B" | "C", { title: string; sentence: string; tone: Tone }>> = {
  A: { title: "Надёжно", sentence: "Надёжно: ФИО совпало на сайте и в ЕГРЮЛ", tone: "success" },
  B: { title: "Из одного источника", sentence: "ФИО из одного источника — с сайта или из ЕГРЮЛ", tone: "faded" },
  C: {
    title: "Нужна проверка",
    sentence: "Нужна проверка: ФИО нашла нейросеть на странице в интернете — проверьте перед звонком",
    tone: "warning",
  },
};

const headFields: Readonly<Record<string, string>> = {
  fio: "ФИО директора",
  post: "Должность",
  phone: "Телефон директора",
  email: "Почта директора",
};

const otherFields: Readonly<Record<string, string>> = {
  phone: "Общий телефон",
  email: "Общая почта",
  inn: "ИНН",
  legal_name: "Юрлицо",
  fio: "ФИО",
  post: "Должность",
};

export function findingLabel(subject: string, field: string): string {
  const table = subject === "head" ? headFields : otherFields;
  return (hasOwn(table, field) ? table[field] : undefined) ?? field;
}

// A finding's value as the card shows it: a legal name reads like every other
// company name, with its quotes as guillemets.
export function findingValue(field: string, value: string): string {
  return field === "legal_name" && value.trim() !== "" ? companyDisplayName(value) : value;
}

export const sourceLabels: Readonly<Record<string, string>> = {
  yandex: "Яндекс Карты",
  "2gis": "2ГИС",
  twogis: "2ГИС",
  site: "Сайт",
  egrul: "ЕГРЮЛ",
  llm_extract: "Нейросеть по сайту",
  llm_search: "Нейросеть, поиск",
  bothub: "BotHub",
  dukhless: "Духлес",
};

export const sourceLabel = (code: string) => (hasOwn(sourceLabels, code) ? sourceLabels[code] : undefined) ?? code;

const messengerLabels: Readonly<Record<string, string>> = {
  whatsapp: "WhatsApp",
  telegram: "Telegram",
  max: "MAX",
  viber: "Viber",
};

export const messengerLabel = (type: string) => (hasOwn(messengerLabels, type) ? messengerLabels[type] : undefined) ?? type;

// Language models

export type ModelVendorKey = "qwen" | "deepseek" | "gemini" | "perplexity" | "openai" | "grok" | "claude" | "meta" | "zhipu";

export const modelVendors: Readonly<Record<ModelVendorKey, { label: string; color: string | null }>> = {
  qwen: { label: "Qwen", color: "#6950EF" },
  deepseek: { label: "DeepSeek", color: "#5786FE" },
  gemini: { label: "Gemini", color: "#8E75B2" },
  perplexity: { label: "Perplexity", color: "#1FB8CD" },
  openai: { label: "OpenAI", color: null },
  grok: { label: "Grok", color: null },
  claude: { label: "Claude", color: "#D97757" },
  meta: { label: "Meta", color: "#0467DF" },
  zhipu: { label: "Zhipu", color: null },
};

export function modelIdOf(model: string | null | undefined): string | null {
  const text = model?.trim() ?? "";
  if (text === "") return null;
  const id = text.replace(/^(extract|search):/, "").replace(/:(exa|native)$/, "");
  return id === "" ? null : id;
}

export function searchEngineLabel(profile: string | null | undefined): string | null {
  if (!profile) return null;
  if (profile.endsWith(":exa")) return "Exa";
  if (profile.endsWith(":native")) return "свой поиск";
  return null;
}

function splitModel(id: string): { provider: string; name: string } {
  const slash = id.indexOf("/");
  return slash < 0 ? { provider: "", name: id } : { provider: id.slice(0, slash).toLowerCase(), name: id.slice(slash + 1) };
}

const providerVendors: Readonly<Record<string, ModelVendorKey>> = {
  qwen: "qwen",
  deepseek: "deepseek",
  perplexity: "perplexity",
  openai: "openai",
  "x-ai": "grok",
  anthropic: "claude",
  "meta-llama": "meta",
  "z-ai": "zhipu",
  zhipu: "zhipu",
};

export function modelVendor(model: string | null | undefined): ModelVendorKey | null {
  const id = modelIdOf(model);
  if (id === null) return null;
  const { provider, name } = splitModel(id);
  if (provider === "google") return /gemini/i.test(name) ? "gemini" : null;
  return (hasOwn(providerVendors, provider) ? providerVendors[provider] : undefined) ?? null;
}

const specialParts: Readonly<Record<string, string>> = { deepseek: "DeepSeek", gpt: "GPT", glm: "GLM" };

// "openai/gpt-4o-mini" → "GPT-4o Mini", "deepseek/deepseek-chat" → "DeepSeek Chat".
export function modelDisplayName(model: string | null | undefined): string {
  const id = modelIdOf(model);
  if (id === null) return "";
  const { name } = splitModel(id);
  if (modelVendor(id) === null) return name;
  let text = "";
  let previous = "";
  for (const part of name.split("-").filter((p) => p !== "")) {
    const lower = part.toLowerCase();
    const written = (hasOwn(specialParts, lower) ? specialParts[lower] : undefined) ?? upperFirst(part);
    const glued = /^\d/.test(part) && (previous === "GPT" || previous === "GLM");
    text = text === "" ? written : `${text}${glued ? "-" : " "}${written}`;
    previous = written;
  }
  return text;
}

// Lookups on one place

export type EnrichmentMethod = import("./records").PlaceEnrichmentMethod;

export const methodName = (code: string) => (code === "bothub" ? "BotHub" : "Духлес");

const hhmm = (date: Date) => `${two(date.getHours())}:${two(date.getMinutes())}`;

function answerIn(eta: Moment, now: Date): string | null {
  const date = toDate(eta);
  if (!date) return null;
  const seconds = Math.round((date.getTime() - now.getTime()) / 1000);
  if (seconds <= 60) return `ответ за ~${Math.max(5, seconds)} с`;
  if (seconds < 3600) return `ответ через ~${Math.round(seconds / 60)} мин`;
  const days = dayDifference(date, now);
  if (days === 0) return `ответ ~ в ${hhmm(date)}`;
  if (days === 1) return `ответ ~ завтра в ${hhmm(date)}`;
  return `ответ ~ ${formatDayMonth(date)} в ${hhmm(date)}`;
}

// A queued lookup with a known answer time shows a count-down of seconds, so
// the card's clock must tick every second while one waits.
export function waitsForAnswer(methods: readonly Pick<EnrichmentMethod, "state" | "eta_at">[]): boolean {
  return methods.some((m) => m.state === "queued" && toDate(m.eta_at) !== null);
}

export function blockedReasonText(reason: string | null | undefined, code: string): string | null {
  if (!reason) return null;
  const name = methodName(code);
  switch (reason) {
    case "place_closed":
      return "Место закрыто";
    case "no_inn":
      return "Нет ИНН компании — искать не по чему";
    case "no_head_inn":
      return "В выписке ЕГРЮЛ нет руководителя с личным ИНН";
    case "egrul_error":
      return "Налоговая не отдала выписку — нажмите позже";
    case "method_off":
      return `${name} выключен`;
    case "bothub_balance":
      return "В BotHub кончились кредиты";
    case "bothub_auth":
      return "BotHub не принимает ключ";
    case "method_error":
    case "method_paused":
      return `${name} на паузе`;
    default:
      return `${name} сейчас недоступен`;
  }
}

export function methodStateText(method: EnrichmentMethod, now: Date): string {
  const name = methodName(method.method_code);
  const withDate = (text: string) => (toDate(method.finished_at) ? `${text}${dot}${formatDayMonth(method.finished_at)}` : text);
  switch (method.state) {
    case "waiting_head_inn":
      return "Жду ИНН директора из налоговой…";
    case "queued": {
      if (method.pause_reason === "campaign_paused") return "Человек в запуске на паузе — продолжите запуск";
      if (method.method_code === "telegram" && method.phase === "problem") return "Духлес стоит — проверьте на его странице";
      const eta = answerIn(method.eta_at, now);
      return eta ? `В очереди ${name}${dot}${eta}` : `В очереди ${name}`;
    }
    case "running":
      return `${name} ищет…`;
    case "found":
      return withDate("Нашёл");
    case "no_data":
      return withDate("Ничего не нашёл");
    case "review":
      return "Ответ под вопросом — разберите в «Под вопросом»";
    case "failed":
      return "Не получилось";
    default:
      return blockedReasonText(method.blocked_reason, method.method_code) ?? "";
  }
}

export function unitCostText(method: EnrichmentMethod): string | null {
  if (method.method_code !== "bothub") return null;
  const raw = method.unit_cost === null || method.unit_cost === undefined ? NaN : Number(method.unit_cost);
  const cost = Number.isFinite(raw) && raw > 0 ? raw : 1;
  const shown = Number.isInteger(cost) ? formatNumber(cost) : formatNumber(Math.round(cost * 100) / 100, 2);
  return `${shown} ${pluralRu(Math.ceil(cost), "кредит", "кредита", "кредитов")}`;
}

const finalStates: ReadonlySet<string> = new Set(["found", "no_data", "review", "failed"]);

export function enrichmentSignature(methods: readonly Pick<EnrichmentMethod, "method_code" | "state">[]): string {
  return methods.map((m) => `${m.method_code}:${m.state}`).join("|");
}

// A lookup just finished when the signature moved from an earlier one to one
// holding a final state.
export function lookupFinished(previous: string, next: string): boolean {
  if (previous === "" || previous === next) return false;
  return next.split("|").some((entry) => finalStates.has(entry.slice(entry.indexOf(":") + 1)));
}

// Phones

// Equal when both carry at least 10 digits and the last 10 agree; else when
// the trimmed texts agree.
export function samePhone(a: string, b: string): boolean {
  const da = a.replace(/\D/g, "");
  const db = b.replace(/\D/g, "");
  if (da.length >= 10 && db.length >= 10) return da.slice(-10) === db.slice(-10);
  return a.trim() === b.trim();
}

export function otherPhones(place: Pick<PlaceRow, "org_phone" | "phones" | "org_mobile">): string[] {
  const taken: string[] = [];
  for (const phone of [place.org_phone, ...(place.phones ?? [])]) {
    if (!phone || phone.trim() === "") continue;
    if (place.org_mobile && samePhone(phone, place.org_mobile)) continue;
    if (taken.some((t) => samePhone(t, phone))) continue;
    taken.push(phone);
  }
  return taken;
}

// Surname and initials: "Иванова Анна Петровна" → "Иванова А. П.".
export function shortFio(fio: string): string {
  const [surname = "", ...rest] = fio.trim().split(/\s+/);
  return [surname, ...rest.map((word) => `${word.charAt(0).toUpperCase()}.`)].join(" ");
}

// Every word and every hyphenated part with a capital: "ИВАНОВА-ПЕТРОВА АННА" → "Иванова-Петрова Анна".
export function capitalizeName(name: string): string {
  return name
    .toLowerCase()
    .split(/(\s+|-)/)
    .map((part) => upperFirst(part))
    .join("");
}
