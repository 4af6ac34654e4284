import { dayDifference, formatDayMonth, formatNumber, formatTime, toDate } from "../../lib/format";
import type { StaffAlert } from "../../lib/records";
import { actorLabel } from "./callerText";
import { own } from "./vocabulary";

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
  const own_ = alert.title.trim();
  if (own_ !== "" && own_ !== alert.rule) return own_;
  return rule?.title ?? "необычные нажатия в боте";
}

export function alertDetails(alert: Pick<StaffAlert, "rule" | "details">): string | null {
  const rule = own(alertRules, alert.rule);
  if (!rule) return null;
  return rule.details((key) => {
    const value = alert.details[key];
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
  if (who || when) return `${word} · ${who ?? when ?? ""}`;
  return word;
}
