import { ApiError } from "../../lib/apiError";
import { toNumber } from "../../frame/kit/toNumber";
import {
  formatEta,
  formatNumber,
  formatShortDate,
  formatTime,
  formatWhen,
  dayDifference,
  moreThanAYear,
  secondsUntil,
  toDate,
} from "../../lib/format";
import type { EnrichmentState, LookupMethod, Overview, OverviewLaunch, TelegramLive, TelegramPhase } from "../../lib/records";
import { botHubStatus, telegramPhaseLabel, type BotHubStatus } from "../../lib/vocab";

// The start page's rules, apart from drawing.

// A query's record unless that query failed while the overview still answers.
export function preferred<T>(
  own: T | null | undefined,
  ownFailed: boolean,
  fromOverview: T | null | undefined,
  overviewFailed: boolean,
): T | null {
  if (own && !(ownFailed && fromOverview && !overviewFailed)) return own;
  return fromOverview ?? own ?? null;
}

// Dukhless card

// Earlier finish first, launches without an estimate last; ties by id.
export function dukhlessCardLaunches(launches: readonly OverviewLaunch[]): OverviewLaunch[] {
  const eta = (l: OverviewLaunch) => toDate(l.eta_finish_at)?.getTime() ?? Infinity;
  return launches.filter((l) => l.method_code === "telegram").sort((a, b) => eta(a) - eta(b) || a.id - b.id);
}

export const pendingCapMs = 20000;

export interface Pending {
  kind: "start" | "stop";
  from: TelegramPhase;
  since: number;
  settled: boolean;
}

export function shownPhase(pending: Pending | null, phase: TelegramPhase | null | undefined): TelegramPhase {
  if (pending?.kind === "start") return "starting";
  if (pending?.kind === "stop") return "stopped";
  return phase ?? "stopped";
}

export function pendingOver(pending: Pending, phase: TelegramPhase, now: number): boolean {
  if (now - pending.since >= pendingCapMs) return true;
  if (pending.kind === "stop") return phase === "stopped";
  return pending.settled && (telegramPhaseLabel(phase).running || phase !== pending.from);
}

const lowerFirst = (text: string) => text.charAt(0).toLowerCase() + text.slice(1);

// "Не удалось запустить: сервер ответил ошибкой".
export function cardFailureText(action: string, failure: unknown): string {
  return `Не удалось ${action}: ${failure instanceof ApiError ? lowerFirst(failure.message) : "попробуйте ещё раз"}`;
}

export function finishText(eta: string | null | undefined, now: Date): string {
  const text = formatEta(eta, now);
  return text === moreThanAYear ? "дольше года" : `закончит ${text}`;
}

export interface StatusLineInput {
  staleText: string | null;
  work: boolean;
  phase: TelegramPhase;
  live: Pick<TelegramLive, "next_send_at" | "in_flight"> | null;
  queueText: string;
  now: Date;
}

export function dukhlessStatusLine({ staleText, work, phase, live, queueText, now }: StatusLineInput): string {
  if (staleText) return staleText;
  if (!work && phase !== "running") return "Очередь пуста";
  if (phase === "running") {
    const s = secondsUntil(live?.next_send_at, now);
    if (s > 90) return `следующий запрос ${formatWhen(live?.next_send_at, now)}`;
    if (s > 0) return `следующий запрос через ${s} с`;
    return toNumber(live?.in_flight) > 0 ? "ждёт ответ бота" : "отправляет запрос";
  }
  if (phase === "waiting_limit") return live?.next_send_at ? `продолжит ${formatWhen(live.next_send_at, now)}` : "";
  return `в очереди ${queueText}`;
}

// BotHub card

export function botHubCardLaunches(launches: readonly OverviewLaunch[]): OverviewLaunch[] {
  const created = (l: OverviewLaunch) => toDate(l.created_at)?.getTime() ?? 0;
  return launches.filter((l) => l.method_code === "bothub").sort((a, b) => created(b) - created(a) || b.id - a.id);
}

const pickRank: Partial<Record<OverviewLaunch["state"], number>> = { running: 0, queued: 1, paused: 2 };

// The picked launch while it is still there, else the first by state.
export function shownLaunch(launches: readonly OverviewLaunch[], pickedId: number | null): OverviewLaunch | null {
  const picked = launches.find((l) => l.id === pickedId);
  if (picked) return picked;
  return [...launches].sort((a, b) => (pickRank[a.state] ?? 3) - (pickRank[b.state] ?? 3))[0] ?? null;
}

export function botHubCardStatus(method: LookupMethod, launches: readonly OverviewLaunch[]): BotHubStatus {
  const status = botHubStatus(method);
  const working = launches.some((l) => l.state === "running" || l.state === "queued");
  if (!status.blocked && !status.live && method.state !== "paused" && method.state !== "error" && working) {
    return { ...status, label: "Работает", tone: "success", live: true };
  }
  return status;
}

export function flaskCaptions(method: LookupMethod, status: BotHubStatus, launch: OverviewLaunch | null, progress: number) {
  if (launch) return { caption: `${progress}%`, sub: `${formatNumber(launch.done)} из ${formatNumber(launch.jobs_total)}` };
  if (status.live) return { caption: formatNumber(toNumber(method.queue_count) + toNumber(method.running_count)), sub: "в очереди" };
  return { caption: status.label, sub: null };
}

// The flask's liquid surface

export interface WaveLayer {
  amplitude: number;
  frequency: number;
  speed: number;
  slope: number;
  slopeSpeed: number;
  phase: number;
}

export const backWave: WaveLayer = { amplitude: 4.5, frequency: 1.8, speed: 0.022, slope: 8, slopeSpeed: 0.014, phase: 0.7 * Math.PI };
export const frontWave: WaveLayer = { amplitude: 6, frequency: 2.5, speed: 0.035, slope: 10, slopeSpeed: 0.018, phase: 0 };

// The liquid never sinks below 15 %.
export const liquidLevel = (progress: number) => 161 - (Math.min(100, Math.max(15, progress)) / 100) * 140;

export function waveSurface(progress: number, t: number, w: WaveLayer): [number, number][] {
  const level = liquidLevel(progress);
  return Array.from({ length: 37 }, (_, i) => {
    const l = i / 36;
    const n = l - 0.5;
    const y =
      level +
      w.slope * Math.sin(t * w.slopeSpeed + w.phase) * n * (1 + 1.5 * Math.abs(n)) +
      w.amplitude * Math.sin(l * Math.PI * w.frequency + t * w.speed + w.phase) +
      0.4 * w.amplitude * Math.sin(l * Math.PI * 1.6 * w.frequency + 1.3 * t * w.speed + w.phase) +
      0.2 * w.amplitude * Math.sin(l * Math.PI * 0.6 * w.frequency + 0.7 * t * w.speed + w.phase + 1.2);
    return [90.5 + l * 140, y];
  });
}

// Found contacts chart

export type ChartPeriod = "week" | "month";
const weekdays = ["Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"] as const;

// "2026-03-05" as that day in the local calendar.
export function localDay(text: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (!match) return null;
  return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
}

export interface ChartDay {
  date: Date;
  weekday: string;
  found: number;
  review: number;
  noData: number;
}

export function chartDays(results: Overview["results_by_day"], period: ChartPeriod) {
  const count = period === "week" ? 7 : 30;
  const days: ChartDay[] = results.slice(-count).flatMap((entry) => {
    const date = localDay(entry.day);
    return date
      ? [
          {
            date,
            weekday: weekdays[date.getDay()] ?? "",
            found: toNumber(entry.found),
            review: toNumber(entry.review),
            noData: toNumber(entry.no_data),
          },
        ]
      : [];
  });
  const before = results.slice(0, Math.max(0, results.length - count)).slice(-7);
  const previous = period === "week" && before.length === 7 ? before.reduce((sum, e) => sum + toNumber(e.found), 0) : null;
  return { days, previous };
}

export function chartScale(largest: number) {
  const step = Math.max(1, Math.ceil(Math.max(1, largest) / 12));
  return { step, top: 12 * step, half: step / 2 };
}

// A day's drawn height: its count on the half-step grid, at least half a step.
export function drawnValue(found: number, step: number): number {
  if (found <= 0) return 0;
  const half = step / 2;
  return Math.max(half, Math.round(found / half) * half);
}

export function weekBadge(total: number, previous: number | null): { text: string; up: boolean } | null {
  if (!previous || previous <= 0) return null;
  const change = Math.round(((total - previous) / previous) * 100);
  if (change === 0) return null;
  return change > 0 ? { text: `+${change}%`, up: true } : { text: `\u2212${Math.abs(change)}%`, up: false };
}

export const monthTickPositions = (n: number) => (n <= 0 ? [] : [0, 1, 2, 3, 4].map((i) => Math.round((i * (n - 1)) / 4)));

const tooltipDateFormat = new Intl.DateTimeFormat("ru-RU", { day: "numeric", month: "long", weekday: "short" });

// The first line of the chart's tooltip: "Ср, 16 декабря".
export function chartTooltipDate(date: Date): string {
  const text = tooltipDateFormat.format(date);
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// Coverage

export type CoverageMode = "mobile" | "email" | "checked";

export const coverageModes: Record<CoverageMode, { label: string; suffix: string; lead: string }> = {
  mobile: { label: "Телефон", suffix: "с телефоном", lead: "Телефон нашли у " },
  email: { label: "Почта", suffix: "с почтой", lead: "Почту нашли у " },
  checked: { label: "Готово", suffix: "закончено", lead: "Поиск закончен у " },
};

// The coverage figure counts up over 1250 ms the first time it has a value to
// show, over 300 ms on every later change, and at once with reduced motion.
export function countUpMs(first: boolean, reduced: boolean): number {
  if (reduced) return 0;
  return first ? 1250 : 300;
}

export function coverageCount(coverage: Overview["coverage"], mode: CoverageMode): number {
  if (mode === "mobile") return toNumber(coverage.with_mobile);
  if (mode === "email") return toNumber(coverage.with_email);
  return toNumber(coverage.checked);
}

// Results

const resultStates: readonly EnrichmentState[] = ["found", "review", "email_only", "searched_no_data", "pending"];

export interface ResultShare {
  state: EnrichmentState;
  count: number;
  share: number;
  width: number;
}

// States with companies, largest first; each drawn at least 3 % wide.
export function resultShares(states: Partial<Record<EnrichmentState, number>>): ResultShare[] {
  const present = resultStates
    .map((state) => ({ state, count: toNumber(states[state]) }))
    .filter((s) => s.count > 0)
    .sort((a, b) => b.count - a.count);
  const sum = present.reduce((total, s) => total + s.count, 0);
  const raw = present.map((s) => Math.max(3, (s.count / sum) * 100));
  const rawSum = raw.reduce((total, w) => total + w, 0);
  return present.map((s, i) => ({ ...s, share: (s.count / sum) * 100, width: ((raw[i] ?? 0) / rawSum) * 100 }));
}

export const resultLink = (state: EnrichmentState) => (state === "review" ? "/control" : `/registry?state=${state}`);

// Datasets

export function basesCountText(loaded: number, listLoaded: boolean, hasMore: boolean, overviewCount: number): string {
  const count = Math.max(loaded, overviewCount);
  const more = hasMore || (!listLoaded && overviewCount >= 30);
  return `${formatNumber(count)}${more ? "+" : ""}`;
}

export function sizeText(n: number): string {
  if (n >= 1_000_000) return `${formatNumber(n / 1_000_000, 1)} млн`;
  if (n >= 100_000) return `${formatNumber(Math.round(n / 1000))} тыс.`;
  return formatNumber(n);
}

export const rowsThatFit = (listHeight: number, rowsTop: number) => Math.max(2, Math.floor((listHeight - rowsTop - 48) / 42));

const basesWideFrom = 1280;

// The datasets card's rows: two on windows below 1280 px, else as many as its list holds.
export const basesRowCount = (windowWidth: number, listHeight: number, rowsTop: number) =>
  windowWidth < basesWideFrom ? 2 : rowsThatFit(listHeight, rowsTop);

// Pipeline

export function jobTime(moment: string | null | undefined, now: Date): string {
  const date = toDate(moment);
  if (!date) return "";
  return dayDifference(date, now) === 0 ? formatTime(date) : formatShortDate(date);
}

// Page grid

// The three rows from 1280 px: the available height is the scroll area less
// 72 px and less the notice with its gap (920 px until measured).
export function rowHeights(scrollHeight: number | null, noticeHeight: number | null) {
  const available = scrollHeight === null ? 920 : scrollHeight - 72 - (noticeHeight === null ? 0 : noticeHeight + 20);
  return {
    first: Math.max(372, Math.min(0.4043 * available, 560)),
    other: Math.max(274, Math.min(0.2978 * available, 420)),
  };
}
