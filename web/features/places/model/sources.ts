// The robot's sources: their order and state.

import { formatNumber, pluralRu } from "../../../lib/format";
import type { PlacesOverview } from "../../../lib/records";
import type { Tone } from "../../../lib/vocab";
import { pauseCaption, pauseTextOf, resumeWhen, soon } from "./pauses";
import { dot } from "./text";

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
  const requests = source.requests_today;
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
