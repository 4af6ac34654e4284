import { dash, dayDifference, formatDayMonth, formatTime, toDate } from "../../lib/format";
import type { StaffOverview, StaffPeriod } from "../../lib/records";
import type { Tone } from "../../lib/vocab";
import type { StatusText } from "./callerText";

const outcomes: Record<string, { label: string; tone: Tone }> = {
  busy: { label: "занят", tone: "faded" },
  rejected: { label: "сбросил", tone: "faded" },
  talk: { label: "разговор", tone: "warning" },
  not_exists: { label: "не существует", tone: "error" },
  not_target: { label: "не целевой", tone: "feature" },
};

export const own = <T>(table: Record<string, T>, code: string): T | undefined =>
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
