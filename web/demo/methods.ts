import type { LookupMethod, MethodCounters, TelegramLive, TelegramLogEntry, TelegramRuntime } from "../lib/records";
import { areaState, cycled, fail, hourMs, iso, minuteMs, moscowMoment, type Ctx } from "./context";
import { displayName, universe } from "./registry";

// The two lookup methods: their state by scenario and switches, and the
// Dukhless method's live state with the schedule switched from the app.

export const dukhlessGapSeconds = 47;
export const dukhlessDayCap = 75;
const startingMs = 2500;

export type BothubMode = "off" | "fresh" | "topup" | null;

export function bothubMode(ctx: Ctx): BothubMode {
  const mode = ctx.switch("demo-bothub");
  if (mode === "off" || mode === "fresh" || mode === "topup") return mode;
  return ctx.switch("demo-dash") === "fresh-bothub" ? "fresh" : null;
}

export function bothubBalance(ctx: Ctx): string {
  if (bothubMode(ctx) === "topup") return "500";
  return ctx.scenario === "problem" ? "0" : "8379";
}

export const methodEnabled = (ctx: Ctx, code: string) => code !== "bothub" || bothubMode(ctx) !== "off";

const noCounters: MethodCounters = {
  queue_count: 0,
  running_count: 0,
  answered_count: 0,
  processing_count: 0,
  found_count: 0,
  review_count: 0,
  no_data_count: 0,
  error_count: 0,
};

export function bothubMethod(ctx: Ctx): LookupMethod {
  const now = ctx.now();
  const mode = bothubMode(ctx);
  const empty = ctx.scenario === "empty";
  const outOfCredits = mode === "topup" || (ctx.scenario === "problem" && mode !== "off");
  const idle = empty || mode === "fresh";
  const state = mode === "off" ? "disabled" : outOfCredits ? "paused" : idle ? "idle" : "running";
  const counters: MethodCounters = empty
    ? noCounters
    : {
        queue_count: idle ? 0 : 118,
        running_count: idle || state !== "running" ? 0 : 4,
        answered_count: 0,
        processing_count: idle ? 0 : 1,
        found_count: 2960,
        review_count: 140,
        no_data_count: 1880,
        error_count: 22,
      };
  return {
    id: 2,
    code: "bothub",
    display_name: "BotHub",
    enabled: mode !== "off",
    state,
    rate_limit_per_second: "5",
    balance: bothubBalance(ctx),
    currency: "credits",
    last_success_at: empty ? null : iso(now - 40000),
    last_error_code: outOfCredits ? "bothub_balance" : null,
    last_error_at: outOfCredits ? iso(now - 2 * hourMs) : null,
    ...counters,
    parked_count: 0,
    report_count: 0,
    mobile_found_count: empty ? 0 : 2710,
    spent_total: empty ? "0" : "5021",
    today: empty ? { found: 0, no_data: 0, review: 0 } : { found: 64, no_data: 38, review: 3 },
  };
}

const telegramStates: Record<TelegramLive["phase"], string> = {
  stopped: "idle",
  starting: "running",
  running: "running",
  waiting_limit: "paused",
  problem: "error",
};

export function telegramMethod(ctx: Ctx, live: TelegramLive): LookupMethod {
  const empty = ctx.scenario === "empty";
  return {
    id: 1,
    code: "telegram",
    display_name: "Духлес",
    enabled: true,
    state: telegramStates[live.phase],
    rate_limit_per_second: "0.021",
    balance: null,
    currency: null,
    last_success_at: empty ? null : iso(ctx.now() - 9 * minuteMs),
    last_error_code: live.phase === "problem" ? live.pause_reason : null,
    last_error_at: live.phase === "problem" ? iso(ctx.now() - 3 * hourMs) : null,
    ...(empty
      ? noCounters
      : {
          queue_count: live.queue,
          running_count: live.in_flight,
          answered_count: 0,
          processing_count: 0,
          found_count: 1840,
          review_count: 96,
          no_data_count: 2210,
          error_count: 14,
        }),
    parked_count: live.parked,
    report_count: 0,
    mobile_found_count: empty ? 0 : 1620,
    spent_total: null,
    today: empty ? { found: 0, no_data: 0, review: 0 } : { found: 41, no_data: 37, review: 2 },
  };
}

const nextGap = (now: number) => Math.ceil(now / (dukhlessGapSeconds * 1000)) * dukhlessGapSeconds * 1000;

function finishing(now: number, queue: number) {
  const seconds = queue * dukhlessGapSeconds;
  return { eta_seconds: queue > 0 ? seconds : null, eta_finish_at: queue > 0 ? iso(now + seconds * 1000) : null };
}

// Why the method stands in scenario "problem": `demo-meth` picks an unclear
// delivery or the bot's subscription request, else the session is gone.
function problemReason(ctx: Ctx): string {
  const mode = ctx.switch("demo-meth");
  if (mode === "reconcile") return "reconcile_required";
  if (mode === "subscription") return "subscription_required";
  return "telegram_session_unauthorized";
}

// The live state as the scenario has it, before any schedule change.
function sampleLive(ctx: Ctx): TelegramLive {
  const now = ctx.now();
  const caps = { gap_seconds: dukhlessGapSeconds, hour: 40, day: dukhlessDayCap, week: 400 };
  if (ctx.scenario === "empty") {
    return {
      phase: "stopped",
      pause_reason: null,
      queue: 0,
      in_flight: 0,
      parked: 0,
      pending_campaigns: 0,
      sent: { hour: 0, day: 0, week: 0 },
      caps,
      next_send_at: null,
      eta_seconds: null,
      eta_finish_at: null,
      current: null,
    };
  }
  const queue = 312;
  const base = { queue, parked: 3, pending_campaigns: 2, caps, ...finishing(now, queue) };
  if (ctx.scenario === "limit") {
    return {
      ...base,
      phase: "waiting_limit",
      pause_reason: "day_cap",
      in_flight: 0,
      sent: { hour: 0, day: dukhlessDayCap, week: 344 },
      next_send_at: iso(moscowMoment(now, 0, 0, 1)),
      current: null,
    };
  }
  if (ctx.scenario === "problem") {
    return {
      ...base,
      phase: "problem",
      pause_reason: problemReason(ctx),
      in_flight: 0,
      sent: { hour: 0, day: 12, week: 260 },
      next_send_at: null,
      current: null,
    };
  }
  const current = universe()[17];
  return {
    ...base,
    phase: "running",
    pause_reason: null,
    in_flight: 1,
    sent: { hour: 14, day: 58, week: 311 },
    next_send_at: iso(nextGap(now)),
    current: current ? { company_name: displayName(current), campaign_id: 5101, started_at: iso(now - 20000) } : null,
  };
}

interface Schedule {
  enabled: boolean;
  moment: number;
}

const dukhlessState = (ctx: Ctx) => areaState<{ schedule: Schedule | null }>(ctx.world, "dukhless", () => ({ schedule: null }));

export function setSchedule(ctx: Ctx): Record<string, never> {
  if (typeof ctx.body.enabled !== "boolean") fail(422, "enabled: true or false");
  dukhlessState(ctx).schedule = { enabled: ctx.body.enabled, moment: ctx.now() };
  return {};
}

// With `stateful`, the schedule switched from the app changes the live state:
// off stops it; on, it is starting for 2.5 s and then runs, one send per gap.
export function telegramLive(ctx: Ctx, stateful: boolean): TelegramLive {
  const base = sampleLive(ctx);
  const schedule = stateful ? dukhlessState(ctx).schedule : null;
  if (!schedule) return base;
  const now = ctx.now();
  const idle = { in_flight: 0, current: null, next_send_at: null, eta_seconds: null, eta_finish_at: null };
  if (!schedule.enabled) return { ...base, ...idle, phase: "stopped", pause_reason: null };
  const runningFrom = schedule.moment + startingMs;
  if (now < runningFrom) return { ...base, ...idle, phase: "starting", pause_reason: "starting" };
  if (base.phase !== "stopped" && base.phase !== "problem") return base;
  const sent = Math.floor((now - runningFrom) / (dukhlessGapSeconds * 1000));
  const queue = Math.max(0, base.queue - sent);
  return {
    ...base,
    phase: "running",
    pause_reason: null,
    queue,
    next_send_at: iso(nextGap(now)),
    ...finishing(now, queue),
  };
}

export function telegramRuntime(ctx: Ctx, stateful: boolean): TelegramRuntime {
  const now = ctx.now();
  const live = telegramLive(ctx, stateful);
  return {
    robot: {
      enabled: live.phase !== "stopped",
      state: live.phase,
      pause_reason: live.pause_reason,
      last_error_code: live.phase === "problem" ? live.pause_reason : null,
      last_success_at: ctx.scenario === "empty" ? null : iso(now - 9 * minuteMs),
      last_heartbeat_at: iso(now - 5000),
    },
    method: telegramMethod(ctx, live),
    handler_live: true,
    preflight: { ready: live.phase !== "problem", checked_at: iso(now - minuteMs) },
    live,
  };
}

export const lookupMethods = (ctx: Ctx, stateful: boolean): LookupMethod[] => [
  telegramMethod(ctx, telegramLive(ctx, stateful)),
  bothubMethod(ctx),
];

const logSamples: readonly (readonly [TelegramLogEntry["severity"], string, string])[] = [
  ["info", "Запрос отправлен", "Бот получил запрос по ИНН руководителя"],
  ["info", "Ответ получен", "Бот прислал отчёт, номер найден"],
  ["info", "Ответ получен", "Бот ответил: данных нет"],
  ["warning", "Пауза между запросами", "Следующий запрос — через 47 секунд"],
  ["info", "Отчёт разобран", "Найден мобильный номер и почта"],
  ["warning", "Проверка сессии", "Сессия Telegram продлена"],
];

export function telegramLogs(ctx: Ctx) {
  const now = ctx.now();
  const afterId = ctx.query.int("after_id") ?? 0;
  const limit = Math.max(1, Math.min(500, ctx.query.int("limit") ?? 100));
  const category = ctx.query.text("category");
  const count = ctx.scenario === "empty" ? 0 : 36;
  const live = sampleLive(ctx);
  const entries: TelegramLogEntry[] = [];
  for (let id = 1; id <= count; id++) {
    const problem = ctx.scenario === "problem" && id === count;
    const [severity, title, message] = problem
      ? (["error", "Нужен вход в Telegram", "Telegram не принял сессию бота"] as const)
      : cycled(logSamples, id);
    entries.push({
      id,
      severity,
      // The runtime writes every entry of the bot's work under one category.
      category: "telegram",
      title,
      message,
      payload: { error_code: problem ? (live.pause_reason ?? "telegram_session_unauthorized") : null, ready: !problem },
      created_at: iso(now - (count - id) * 7 * minuteMs),
    });
  }
  return {
    items: entries.filter((e) => e.id > afterId && (category === null || e.category === category)).slice(0, limit),
  };
}
