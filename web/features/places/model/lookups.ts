// Lookups on one place (BotHub, Dukhless): their states and costs.

import { dayDifference, formatDayMonth, formatNumber, pluralRu, toDate, type Moment } from "../../../lib/format";
import type { PlaceEnrichmentMethod } from "../../../lib/records";
import { dot, two } from "./text";

export type EnrichmentMethod = PlaceEnrichmentMethod;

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
  const raw = method.unit_cost === null ? NaN : Number(method.unit_cost);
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
