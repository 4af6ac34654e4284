// Pause reasons of the robot and its sources, and when a pause ends.

import { dayDifference, formatDayMonth, formatWhen, toDate, type Moment } from "../../../lib/format";
import type { PlacesOverview } from "../../../lib/records";
import { hasOwn } from "./text";

export interface PauseText {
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

export const pauseTextOf = (reason: string): PauseText | undefined =>
  hasOwn(robotPauseTexts, reason) ? robotPauseTexts[reason] : undefined;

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

export const soon = "скоро";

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
