import { toNumber } from "../../frame/kit/toNumber";
import { formatWhen } from "../../lib/format";
import type { Campaign, LookupMethod, OverviewLaunch, TelegramLive } from "../../lib/records";
import { botHubStatus, telegramPauseText, telegramPhaseLabel, type BotHubStatus, type Tone } from "../../lib/vocab";

// The rules of the two lookup-method view models, apart from their data.

export interface PhaseView {
  label: string;
  tone: Tone;
  live: boolean;
  hint: string | null;
}

export type ProblemKind = "server" | "subscription" | "recheck" | "review" | "balance" | "none";

export interface Problem {
  text: string;
  kind: ProblemKind;
}

export type PlayerKind = "none" | "toggle" | "cta" | "blocked";

export interface Figures {
  queue: number;
  inWork: number;
  idle: boolean;
}

const noPhase: PhaseView = { label: "—", tone: "faded", live: false, hint: null };

// Dukhless

export function dukhlessFigures(live: TelegramLive | null | undefined, method: LookupMethod | null | undefined): Figures {
  const waiting = toNumber(live ? live.queue : method?.queue_count);
  const parked = toNumber(live ? live.parked : method?.parked_count);
  const inWork = toNumber(live?.in_flight);
  return { queue: waiting + parked, inWork, idle: waiting === 0 && inWork === 0 };
}

export const isRunningPhase = (live: TelegramLive | null | undefined) => (live ? telegramPhaseLabel(live.phase).running : false);

export function dukhlessPhase(live: TelegramLive | null | undefined, now: Date): PhaseView {
  if (!live) return noPhase;
  const label = telegramPhaseLabel(live.phase);
  const hint = live.phase === "waiting_limit" && live.next_send_at ? `Продолжит ${formatWhen(live.next_send_at, now)}` : null;
  return { label: label.label, tone: label.tone, live: label.live, hint };
}

// Reasons after which nobody knows whether the last request reached the bot.
export function isDeliveryUnknown(reason: string | null | undefined): boolean {
  const text = (reason ?? "").toLowerCase();
  return (
    text === "unresolved_attempt" ||
    text === "reconcile_required" ||
    ["delivery_unknown", "anchor", "timeout"].some((part) => text.includes(part))
  );
}

export const isSubscriptionReason = (reason: string | null | undefined) => (reason ?? "").toLowerCase().includes("subscription");

export function dukhlessProblem(handlerLive: boolean | null | undefined, live: TelegramLive | null | undefined): Problem | null {
  if (handlerLive === false) return { text: "Духлес на сервере не отвечает", kind: "server" };
  if (!live || live.phase !== "problem") return null;
  const reason = live.pause_reason;
  if (isSubscriptionReason(reason)) return { text: telegramPauseText(reason) ?? "Бот просит подписаться", kind: "subscription" };
  if (isDeliveryUnknown(reason)) return { text: "Неясно, дошёл ли прошлый запрос", kind: "review" };
  return { text: telegramPauseText(reason) ?? "Остановлен из-за ошибки", kind: "recheck" };
}

export function dukhlessPlayerKind(live: TelegramLive | null | undefined, figures: Figures): PlayerKind {
  if (!live) return "none";
  return !isRunningPhase(live) && figures.idle ? "cta" : "toggle";
}

export const dukhlessStartLabel = (live: TelegramLive | null | undefined) =>
  live?.phase === "problem" ? "Запустить снова" : "Запустить Духлес";

export function dukhlessEta(live: TelegramLive | null | undefined): string | null {
  if (!live || !isRunningPhase(live)) return null;
  return toNumber(live.queue) + toNumber(live.in_flight) > 0 ? live.eta_finish_at : null;
}

export function dukhlessHold(live: TelegramLive | null | undefined, stale: boolean): boolean {
  return stale || live?.phase === "waiting_limit" || live?.phase === "stopped" || live?.phase === "problem";
}

// BotHub

const isActive = (c: Pick<Campaign, "state">) => c.state === "running" || c.state === "queued";

// With the method's own counters at 0, the active launches tell how many wait.
export function botHubFigures(method: LookupMethod | null | undefined, launches: readonly Campaign[]): Figures {
  const inWork = toNumber(method?.running_count) + toNumber(method?.answered_count) + toNumber(method?.processing_count);
  let queue = toNumber(method?.queue_count);
  const active = launches.filter(isActive);
  if (queue === 0 && inWork === 0 && active.length > 0) {
    queue = active.reduce((sum, c) => sum + (c.expanded ? toNumber(c.progress.queue_count) : toNumber(c.estimated_unique_people)), 0);
  }
  const idle = queue === 0 && inWork === 0;
  return { queue: queue + toNumber(method?.parked_count), inWork, idle };
}

export interface BotHubState {
  status: BotHubStatus;
  noCredits: boolean;
  toppedUp: boolean;
}

export function botHubState(method: LookupMethod): BotHubState {
  const status = botHubStatus(method);
  const noCredits = status.label === "Нет кредитов";
  return { status, noCredits, toppedUp: noCredits && toNumber(method.balance) > 0 };
}

export function botHubPhase(state: BotHubState | null, activeCount: number, pausedCount: number): PhaseView {
  if (!state) return noPhase;
  const { status } = state;
  const pause: PhaseView = { label: "Пауза", tone: "warning", live: false, hint: null };
  if (state.toppedUp) return pause;
  if (status.blocked) return { label: status.label, tone: status.tone, live: false, hint: null };
  if (activeCount > 0) return status.label === "Пауза" ? pause : { label: "Работает", tone: "success", live: true, hint: null };
  if (pausedCount > 0) return pause;
  return { label: status.label, tone: status.tone, live: status.live, hint: null };
}

export function botHubProblem(state: BotHubState | null, stillMissing: boolean): Problem | null {
  if (!state || !state.status.problem) return null;
  const kind: ProblemKind = state.status.label === "Выключен" ? "none" : "balance";
  if (state.toppedUp) return { text: "Кредиты пополнены — BotHub продолжит в течение минуты", kind };
  if (state.noCredits && stillMissing) return { text: "Кредитов BotHub по-прежнему нет", kind };
  return { text: state.status.problem, kind };
}

export function botHubPlayerKind(state: BotHubState | null, problem: Problem | null, activeCount: number, pausedCount: number): PlayerKind {
  if (!state) return "none";
  if (problem) return "blocked";
  return activeCount > 0 || pausedCount > 0 ? "toggle" : "cta";
}

export function botHubStartLabel(pausedCount: number): string {
  if (pausedCount > 1) return "Продолжить запуски";
  if (pausedCount === 1) return "Продолжить запуск";
  return "Запустить BotHub";
}

// The latest estimate of the active launches, else the queue at the method's rate.
export function botHubEta(
  canRun: boolean,
  activeIds: readonly number[],
  figures: Figures,
  overviewLaunches: readonly OverviewLaunch[],
  rate: string | null | undefined,
  now: number,
): string | null {
  if (!canRun || activeIds.length === 0 || (figures.queue === 0 && figures.inWork === 0)) return null;
  const estimates = overviewLaunches
    .filter((l) => activeIds.includes(l.id) && l.eta_finish_at)
    .map((l) => Date.parse(l.eta_finish_at ?? ""))
    .filter(Number.isFinite);
  if (estimates.length > 0) return new Date(Math.max(...estimates)).toISOString();
  const perSecond = toNumber(rate);
  if (perSecond <= 0) return null;
  return new Date(now + (figures.queue / perSecond) * 1000).toISOString();
}

// Side cards

// The share of a count in its cap, in per cent; 0 without a cap.
export const limitShare = (count: number, cap: number) => (cap > 0 ? Math.min(100, (count / cap) * 100) : 0);
export const limitFull = (count: number, cap: number) => count >= cap;

export const showsWeekLine = (live: Pick<TelegramLive, "pause_reason" | "sent" | "caps">) =>
  live.pause_reason === "rolling_7d_cap" || limitShare(toNumber(live.sent.week), toNumber(live.caps.week)) >= 75;

// "1:15" for 75 s.
export function countdownText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, "0")}`;
}

export interface CreditsView {
  known: boolean;
  balance: number;
  enough: boolean;
  meter: number;
}

export function creditsView(balanceText: string | null | undefined, queue: number, spent: string | null | undefined): CreditsView {
  const known = balanceText !== null && balanceText !== undefined && balanceText.trim() !== "";
  const balance = toNumber(balanceText);
  const spentTotal = toNumber(spent);
  let meter = 0;
  if (known && queue > 0) meter = balance === 0 ? 100 : (queue / balance) * 100;
  else if (known && balance + spentTotal > 0) meter = (balance / (balance + spentTotal)) * 100;
  return { known, balance, enough: queue <= balance, meter: Math.min(100, meter) };
}
