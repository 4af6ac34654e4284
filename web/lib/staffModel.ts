// Staff texts and rules shared by the staff pages and the demo server.

import { linkHosts } from "./linkHosts";
import { dash, dayDifference, formatCount, formatDayMonth, formatNumber, formatTime, pluralRu, toDate } from "./format";
import type { Caller, PackPreview, StaffAlert, StaffOverview, StaffPack, StaffPeriod } from "./records";
import { canonicalJsonOrdered, cyrb53 } from "./stableKey";
import type { Tone } from "./vocab";

// The most numbers one give may hand out; named in the "too many" texts.
export const maxNumbersPerGive = 5000;

// Telegram's public profile-link hosts, without "www."; the first is the short
// link host of the build's link settings, the one chat links use too.
export const telegramProfileHosts: readonly string[] = [linkHosts.telegram.toLowerCase(), "telegram.me", "telegram.dog"];

const userNamePattern = /^[a-z][a-z0-9_]{3,31}$/;

const withoutAt = (text: string) => (text.startsWith("@") ? text.slice(1) : text);

function nameFromLink(text: string): string | null {
  let url: URL;
  try {
    url = new URL(text.includes("://") ? text : `https://${text}`);
  } catch {
    return null;
  }
  if (url.protocol === "tg:") {
    if (url.hostname.toLowerCase() !== "resolve") return null;
    if (url.pathname !== "" && url.pathname !== "/") return null;
    const domains = url.searchParams.getAll("domain");
    return domains.length === 1 ? (domains[0] ?? null) : null;
  }
  if (url.protocol === "http:" || url.protocol === "https:") {
    const host = url.hostname.toLowerCase().replace(/^www\./, "");
    if (!telegramProfileHosts.includes(host)) return null;
    const segments = url.pathname.split("/").filter((segment) => segment !== "");
    if (segments.length !== 1) return null;
    try {
      return withoutAt(decodeURIComponent(segments[0] ?? ""));
    } catch {
      return null;
    }
  }
  return null;
}

// A Telegram user name from what a person typed or pasted: "@name", "name",
// a profile link or a "tg://resolve" link. Lower case, or null when it is none.
export function parseTelegramUsername(typed: string): string | null {
  const text = typed.trim();
  if (text === "" || /\s/.test(text)) return null;
  const name = text.includes("/") || text.includes(":") ? nameFromLink(text) : withoutAt(text);
  if (name === null) return null;
  const lowered = name.toLowerCase();
  return userNamePattern.test(lowered) ? lowered : null;
}

// "+7" and ten digits for a Russian number written any way, else null.
export function phoneToE164(typed: string): string | null {
  const digits = typed.replace(/\D/g, "");
  if (digits.length === 11 && (digits[0] === "7" || digits[0] === "8")) return `+7${digits.slice(1)}`;
  if (digits.length === 10 && "3489".includes(digits[0] ?? "")) return `+7${digits}`;
  return null;
}

// The message an owner sends a new caller with the bot link.
export function callerInviteText(link: string, name: string | null | undefined): string {
  const trimmed = name?.trim() ?? "";
  const greeting = trimmed !== "" && !trimmed.startsWith("@") ? `, ${trimmed}` : "";
  return [
    `Здравствуйте${greeting}! Номера для обзвона — в нашем Telegram-боте.`,
    `Откройте ссылку и нажмите «Старт»: ${link}`,
    "Ссылка личная — не пересылайте её.",
  ].join("\n");
}

// ---------------------------------------------------------------------------
// Routes

export const staffHref = {
  console: "/staff",
  archive: "/staff/archive",
  caller: (id: number) => `/staff/detail?id=${id}`,
};

// ---------------------------------------------------------------------------
// Touch marks

export const talkMark = "\u{1F7E0}";
export const missMark = "\u26AB\uFE0F";
export const freeMark = "\u26AA\uFE0F";
export const decadeMark = "\u25B6";

const marksText = (marks: unknown): string => (typeof marks === "string" ? marks : "");

const wholeLimit = (limit: unknown): number => {
  const n = typeof limit === "number" && Number.isFinite(limit) ? Math.trunc(limit) : 0;
  return Math.max(1, n);
};

// The current decade of the limit as circles; used-up decades as triangles.
export function touchMarkText(marks: unknown, limit: unknown): string {
  const text = marksText(marks);
  const n = wholeLimit(limit);
  const r = text.length;
  const decades = r >= n ? Math.floor((n - 1) / 10) : Math.floor(r / 10);
  let out = decadeMark.repeat(decades);
  for (let t = 10 * decades; t < Math.min(n, 10 * decades + 10); t++) {
    if (t >= r) out += freeMark;
    else out += text[t] === "t" ? talkMark : missMark;
  }
  return out;
}

export function touchSummary(marks: unknown, limit: unknown): string {
  const text = marksText(marks);
  const head = `Касаний ${formatNumber(text.length)} из ${formatNumber(wholeLimit(limit))}`;
  if (text.length === 0) return head;
  const talks = [...text].filter((c) => c === "t").length;
  const misses = text.length - talks;
  const parts: string[] = [];
  if (misses > 0) parts.push(`${formatNumber(misses)} без разговора`);
  if (talks > 0) parts.push(formatCount(talks, "разговор", "разговора", "разговоров"));
  return `${head}: ${parts.join(", ")}`;
}

// ---------------------------------------------------------------------------
// Callers

export interface CallerName {
  name: string;
  handle: string | null;
}

export function callerDisplay(caller: Pick<Caller, "name" | "username">): CallerName {
  const username = caller.username ?? "";
  const handle = `@${username}`;
  const name = (caller.name ?? "").trim();
  const bare = (name.startsWith("@") ? name.slice(1) : name).toLowerCase();
  if (name !== "" && bare !== username.toLowerCase()) return { name, handle };
  return { name: handle, handle: null };
}

export interface StatusText {
  label: string;
  tone: Tone;
  live: boolean;
}

function lastSeenText(lastSeen: string | null, now: Date): string {
  const seen = toDate(lastSeen);
  if (!seen) return "нажатий ещё не было";
  const minutes = Math.floor((now.getTime() - seen.getTime()) / 60000);
  if (minutes < 1) return "в боте только что";
  if (minutes < 60) return `в боте ${minutes} мин назад`;
  const days = dayDifference(now, seen);
  if (days <= 0) return `в боте сегодня в ${formatTime(seen)}`;
  if (days === 1) return `в боте вчера в ${formatTime(seen)}`;
  return `в боте ${formatDayMonth(seen)}`;
}

export function callerStatus(caller: Pick<Caller, "state" | "bound" | "online" | "last_seen_at">, now: Date = new Date()): StatusText {
  if (caller.state === "blocked") return { label: "доступ закрыт", tone: "error", live: false };
  if (caller.state === "paused") return { label: "пауза", tone: "warning", live: false };
  if (caller.state === "invited" || !caller.bound) return { label: "Старт не нажат", tone: "away", live: false };
  if (caller.online) return { label: "на линии", tone: "success", live: true };
  return { label: lastSeenText(caller.last_seen_at, now), tone: "faded", live: false };
}

// Who paused a caller or resolved an alert, in a few words.
export function actorLabel(text: string | null | undefined): string | null {
  const actor = (text ?? "").trim();
  if (actor === "") return null;
  if (["bot", "auto", "system", "anomaly", "staff_bot", "бот"].includes(actor.toLowerCase())) return "бот";
  const telegram = /^tg:@?([A-Za-z0-9_]{3,32})$/.exec(actor);
  if (telegram) return `@${telegram[1]}`;
  const key = /^([a-z0-9-]+)@k\d+$/.exec(actor);
  if (key) return key[1] === "key" ? "в программе" : (key[1] ?? null);
  if (/^[A-Za-z]*-app$/i.test(actor)) return "в программе";
  return actor;
}

export function pauseText(caller: Pick<Caller, "state" | "paused_by" | "pause_reason">): string | null {
  if (caller.state !== "paused") return null;
  const who = actorLabel(caller.paused_by);
  let reason: string | null = (caller.pause_reason ?? "").trim().replace(/[.\s]+$/, "");
  if (reason === "" || reason.toLowerCase() === "пауза из программы") reason = null;
  else {
    reason = reason.replace(/^пауза\s+/i, "");
    reason = reason.charAt(0).toLowerCase() + reason.slice(1);
  }
  if (who === "бот") return reason ? `Автопауза: ${reason}` : "Автопауза";
  const head = who ? `Пауза · ${who}` : "Пауза";
  return reason ? `${head}: ${reason}` : head;
}

export function todayCounts(today: Caller["today"]): { calls: number; dropped: number; talks: number } {
  return { calls: today.calls, dropped: Math.max(0, today.touches - today.talks), talks: today.talks };
}

export function queueText(queue: Caller["queue"]): { total: string; now: string | null } {
  if (queue.total <= 0) return { total: dash, now: null };
  return { total: formatNumber(queue.total), now: queue.due_now > 0 ? `сейчас ${formatNumber(queue.due_now)}` : "сейчас нет" };
}

// ---------------------------------------------------------------------------
// Vocabularies

const outcomes: Record<string, { label: string; tone: Tone }> = {
  busy: { label: "занят", tone: "faded" },
  rejected: { label: "сбросил", tone: "faded" },
  talk: { label: "разговор", tone: "warning" },
  not_exists: { label: "не существует", tone: "error" },
  not_target: { label: "не целевой", tone: "feature" },
};

const own = <T>(table: Record<string, T>, code: string): T | undefined =>
  Object.prototype.hasOwnProperty.call(table, code) ? table[code] : undefined;

export const outcomeLabel = (code: string | null | undefined): string =>
  code == null ? "без отметки" : (own(outcomes, code)?.label ?? code);
export const outcomeTone = (code: string | null | undefined): Tone => (code == null ? "faded" : (own(outcomes, code)?.tone ?? "faded"));

const phoneKinds: Record<string, { label: string; mobile: boolean }> = {
  director_mobile: { label: "мобильный директора", mobile: true },
  director_direct: { label: "прямой городской", mobile: false },
  person_mobile: { label: "мобильный", mobile: true },
  office: { label: "общий номер офиса", mobile: false },
};

export const phoneKindLabel = (code: string | null | undefined): string =>
  code == null ? "номер" : (own(phoneKinds, code)?.label ?? code);
export const isMobileKind = (code: string | null | undefined): boolean => code != null && (own(phoneKinds, code)?.mobile ?? false);

export const archiveReasons = ["no_answer", "not_target", "not_exists", "closed"] as const;

const reasonWords: Record<string, { label: string; tone: Tone }> = {
  no_answer: { label: "не дозвонились", tone: "faded" },
  not_target: { label: "не целевой", tone: "feature" },
  not_exists: { label: "не существует", tone: "error" },
  closed: { label: "база закрыта", tone: "faded" },
};

export const archiveReasonLabel = (code: string | null | undefined): string =>
  code == null ? "в архиве" : (own(reasonWords, code)?.label ?? code);
export const archiveReasonTone = (code: string | null | undefined): Tone =>
  code == null ? "faded" : (own(reasonWords, code)?.tone ?? "faded");

export function formatSeconds(seconds: number | null | undefined): string {
  if (seconds == null || !Number.isFinite(seconds)) return dash;
  const t = Math.max(0, Math.round(seconds));
  if (t < 60) return `${t} с`;
  if (t < 3600) {
    const m = Math.floor(t / 60);
    const s = t % 60;
    return s === 0 ? `${m} мин` : `${m} мин ${s} с`;
  }
  const h = Math.floor(t / 3600);
  const m = Math.floor((t % 3600) / 60);
  return m === 0 ? `${h} ч` : `${h} ч ${m} мин`;
}

export function formatMinutes(minutes: number | null | undefined): string {
  const t = typeof minutes === "number" && Number.isFinite(minutes) ? Math.max(0, Math.round(minutes)) : 0;
  if (t < 60) return `${t} мин`;
  const h = Math.floor(t / 60);
  const m = t % 60;
  return m === 0 ? `${h} ч` : `${h} ч ${m} мин`;
}

export const periodLabels: readonly { value: StaffPeriod; label: string }[] = [
  { value: "today", label: "Сегодня" },
  { value: "7d", label: "7 дней" },
  { value: "30d", label: "30 дней" },
];

export interface BotStatus extends StatusText {
  hint: string | null;
}

export function botStatus(bot: Pick<StaffOverview["bot"], "state" | "last_poll_ok_at">, now: Date = new Date()): BotStatus {
  switch (bot.state) {
    case "online":
      return { label: "На связи", tone: "success", live: true, hint: null };
    case "offline": {
      const last = toDate(bot.last_poll_ok_at);
      const since = !last ? "" : dayDifference(last, now) === 0 ? ` с ${formatTime(last)}` : ` с ${formatDayMonth(last)}`;
      return {
        label: "Не на связи",
        tone: "error",
        live: false,
        hint: `Telegram не отвечает${since}. Нажатия сотрудников ждут и дойдут, когда связь вернётся.`,
      };
    }
    case "unauthorized":
      return {
        label: "Нет доступа",
        tone: "error",
        live: false,
        hint: "Telegram не принял ключ бота — сотрудники не получают номера.",
      };
    default:
      return { label: "Не запущен", tone: "faded", live: false, hint: "Бот на сервере выключен — сотрудники не получают номера." };
  }
}

// ---------------------------------------------------------------------------
// Alerts

const alertRules: Record<string, { title: string; details: (d: (key: string) => string) => string }> = {
  reveals_without_outcomes: {
    title: "открывает номера без отметок",
    details: (d) => `За 15 мин: номеров ${d("revealed")}, отмечено ${d("resolved")} (${d("share")}%)`,
  },
  fast_statuses: {
    title: "ставит статусы, не дожидаясь звонка",
    details: (d) => `За 10 мин: быстрых статусов ${d("statuses")} (до 4 с после показа номера)`,
  },
  card_flipping: {
    title: "листает карточки без звонков",
    details: (d) => `За 10 мин: карточек пролистано без звонка — ${d("skips")}`,
  },
  history_often: { title: "часто открывает историю", details: (d) => `За час: открытий истории — ${d("opens")}` },
  search_often: { title: "часто ищет номера", details: (d) => `За час: поисков номера — ${d("searches")}` },
  reveals_per_day: {
    title: "слишком много номеров за день",
    details: (d) => `За день: номеров ${d("revealed")} (норма — до 150)`,
  },
  auto_pause: {
    title: "пауза поставлена автоматически: открывает номера без отметок",
    details: (d) => `За 10 мин: номеров без отметки — ${d("unresolved")}`,
  },
};

export function alertTitle(alert: Pick<StaffAlert, "rule" | "title">): string {
  const rule = own(alertRules, alert.rule);
  if (alert.rule === "auto_pause" && rule) return rule.title;
  const own_ = (alert.title ?? "").trim();
  if (own_ !== "" && own_ !== alert.rule) return own_;
  return rule?.title ?? "необычные нажатия в боте";
}

export function alertDetails(alert: Pick<StaffAlert, "rule" | "details">): string | null {
  const rule = own(alertRules, alert.rule);
  if (!rule) return null;
  const details: Record<string, unknown> = alert.details && typeof alert.details === "object" ? alert.details : {};
  return rule.details((key) => {
    const value = details[key];
    return formatNumber(typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : 0);
  });
}

const resolutionWords: Record<string, string> = { ok: "Всё в порядке", paused: "Пауза", blocked: "Блокировка" };

export function resolutionText(
  alert: Pick<StaffAlert, "resolution" | "resolved_by" | "resolved_at">,
  now: Date = new Date(),
): string | null {
  if (!alert.resolution) return null;
  const word = own(resolutionWords, alert.resolution) ?? alert.resolution;
  const who = actorLabel(alert.resolved_by);
  const at = toDate(alert.resolved_at);
  const when = !at ? null : dayDifference(at, now) === 0 ? formatTime(at) : `${formatDayMonth(at)}, ${formatTime(at)}`;
  if (who && when) return `${word} · ${who}, ${when}`;
  if (who || when) return `${word} · ${who ?? when}`;
  return word;
}

// ---------------------------------------------------------------------------
// Packs and previews

const count = (value: unknown) => Math.max(0, typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : 0);

export function packLeft(pack: Pick<StaffPack, "fresh" | "retry">): number {
  return count(pack.fresh) + count(pack.retry);
}

export function packSegments(pack: Pick<StaffPack, "fresh" | "retry" | "talked" | "archived">) {
  const talked = count(pack.talked);
  const retry = count(pack.retry);
  const archived = count(pack.archived);
  const overlap = Math.min(talked, retry);
  const leftOver = Math.min(talked - overlap, archived);
  return { talked: overlap + leftOver, retry: retry - overlap, archived: archived - leftOver, fresh: count(pack.fresh) };
}

const kindForms = {
  mobile: ["мобильный", "мобильных", "все мобильные"],
  direct: ["прямой", "прямых", "все прямые"],
  office: ["общий", "общих", "все общие"],
} as const;

export function previewHeadline(preview: Pick<PackPreview, "will_add" | "by_kind">): string {
  const n = preview.will_add;
  if (!(n > 0)) return "Новых номеров нет";
  const head = `Будет ${pluralRu(n, "выдан", "выдано", "выдано")} ${formatCount(n, "номер", "номера", "номеров")}`;
  const by = preview.by_kind ?? { director_mobile: 0, person_mobile: 0, director_direct: 0, office: 0 };
  const kinds = (
    [
      ["mobile", count(by.director_mobile) + count(by.person_mobile)],
      ["direct", count(by.director_direct)],
      ["office", count(by.office)],
    ] as const
  ).filter(([, c]) => c > 0);
  if (kinds.length === 0) return head;
  const [only] = kinds;
  if (kinds.length === 1 && only && only[1] === n) {
    const forms = kindForms[only[0]];
    return `${head} — ${n === 1 ? forms[0] : forms[2]}`;
  }
  return `${head}: ${kinds
    .map(([kind, c]) => `${formatNumber(c)} ${pluralRu(c, kindForms[kind][0], kindForms[kind][1], kindForms[kind][1])}`)
    .join(", ")}`;
}

export function previewSkipped(
  preview: Pick<PackPreview, "skipped_with_callers" | "skipped_in_pool" | "no_phone" | "archived" | "closed" | "duplicates">,
  mobileOnly: boolean,
): string | null {
  const parts: string[] = [];
  let total = 0;
  const holders = (preview.skipped_with_callers ?? []).filter((entry) => count(entry.count) > 0);
  if (holders.length > 0) {
    const sum = holders.reduce((acc, entry) => acc + count(entry.count), 0);
    total += sum;
    parts.push(
      `уже у сотрудников — ${formatNumber(sum)} (${holders.map((e) => `${e.name} — ${formatNumber(count(e.count))}`).join(", ")})`,
    );
  }
  const add = (value: unknown, text: string) => {
    const c = count(value);
    if (c === 0) return;
    total += c;
    parts.push(`${text} — ${formatNumber(c)}`);
  };
  add(preview.skipped_in_pool, "в пуле");
  add(preview.no_phone, mobileOnly ? "без мобильного" : "без номера");
  add(preview.archived, "в архиве");
  add(preview.closed, "закрыты");
  add(preview.duplicates, "повторы номера");
  if (parts.length === 0) return null;
  return `Пропустим ${formatNumber(total)}: ${parts.join(", ")}`;
}

export function previewPerCaller(
  perCaller: readonly { caller_id: number | null; name: string; count: number }[] | null | undefined,
): string | null {
  const entries = (perCaller ?? []).filter((entry) => count(entry.count) > 0);
  if (entries.length === 0) return null;
  return entries
    .map((entry) => `${entry.caller_id === null ? "в общий пул" : entry.name} — ${formatNumber(count(entry.count))}`)
    .join(", ");
}

// The same choice in the same dialog always gives the same key.
export function packIdempotencyKey(request: unknown, suffix: string): string {
  const cleaned = suffix.replace(/[^A-Za-z0-9]/g, "").slice(0, 24) || "x";
  return `arkvel-staff-${cyrb53(canonicalJsonOrdered(request))}-${cleaned}`;
}
