import type { EnrichmentState, JobResult, JobState, LookupMethod, TelegramPhase } from "./records";

// Status vocabularies: the Russian words for every state the server reports,
// with the tone each is drawn in.

export type Tone = "success" | "warning" | "error" | "feature" | "information" | "away" | "faded";

// The colour roles of a tone, as the theme's utility classes.
export interface TonePalette {
  // A table row's ground in the dark theme.
  row: string;
  dot: string;
  solid: string;
  text: string;
  tile: string;
  activeTile: string;
}

export const tonePalette: Record<Tone, TonePalette> = {
  success: {
    row: "dark:bg-green-alpha-10",
    dot: "bg-success-base",
    solid: "bg-success-base",
    text: "text-success-dark",
    tile: "bg-success-lighter text-success-dark ring-success-light",
    activeTile: "bg-green-700 ring-green-700 text-white",
  },
  warning: {
    row: "dark:bg-orange-alpha-10",
    dot: "bg-warning-base",
    solid: "bg-warning-base",
    text: "text-warning-dark",
    tile: "bg-warning-lighter text-warning-dark ring-warning-light",
    activeTile: "bg-orange-700 ring-orange-700 text-white",
  },
  error: {
    row: "dark:bg-red-alpha-10",
    dot: "bg-error-base",
    solid: "bg-error-base",
    text: "text-error-dark",
    tile: "bg-error-lighter text-error-dark ring-error-light",
    activeTile: "bg-red-600 ring-red-600 text-white",
  },
  feature: {
    row: "dark:bg-purple-alpha-10",
    dot: "bg-feature-base",
    solid: "bg-feature-base",
    text: "text-feature-dark",
    tile: "bg-feature-lighter text-feature-dark ring-feature-light",
    activeTile: "bg-purple-600 ring-purple-600 text-white",
  },
  information: {
    row: "dark:bg-blue-alpha-10",
    dot: "bg-information-base",
    solid: "bg-information-base",
    text: "text-information-dark",
    tile: "bg-information-lighter text-information-dark ring-information-light",
    activeTile: "bg-blue-700 ring-blue-700 text-white",
  },
  away: {
    row: "dark:bg-yellow-alpha-10",
    dot: "bg-away-base",
    solid: "bg-away-base",
    text: "text-away-dark",
    tile: "bg-away-lighter text-away-dark ring-away-light",
    activeTile: "bg-yellow-700 ring-yellow-700 text-black",
  },
  faded: {
    row: "",
    dot: "bg-faded-base",
    solid: "bg-faded-base",
    text: "text-text-sub-600",
    tile: "bg-faded-lighter text-text-sub-600 ring-faded-light",
    activeTile: "bg-neutral-600 ring-neutral-600 text-white",
  },
};

export interface StatusLabel extends TonePalette {
  label: string;
  title: string;
  tone: Tone;
}

const status = (label: string, title: string, tone: Tone): StatusLabel => ({
  label,
  title,
  tone,
  ...tonePalette[tone],
});

export const resultStateOrder: readonly EnrichmentState[] = [
  "found",
  "email_only",
  "review",
  "searched_no_data",
  "pending",
  "not_searched",
];

export const enrichmentStateLabels: Record<EnrichmentState, StatusLabel> = {
  found: status("Телефон", "Есть телефон", "success"),
  email_only: status("Только почта", "Только почта, без телефона", "warning"),
  review: status("Под вопросом", "Нашли, но не уверены — нужно решение", "feature"),
  searched_no_data: status("Нет данных", "Искали — ничего не нашли", "error"),
  pending: status("В работе", "Идёт поиск", "information"),
  not_searched: status("Не искали", "Ещё не искали", "faded"),
};

export const isSearched = (state: EnrichmentState) => state !== "not_searched";

export const jobStateLabels: Record<JobState | "not_searched", StatusLabel> = {
  not_searched: status("Не искали", "Не искали", "faded"),
  queued: status("В очереди", "Ждёт своей очереди", "faded"),
  running: status("Отправлен", "Запрос отправлен", "information"),
  answered: status("Ответ получен", "Ответ получен", "information"),
  processing: status("Ответ получен", "Ответ получен", "information"),
  found: status("Найдено", "Контакты найдены", "success"),
  no_data: status("Нет данных", "Ничего не нашлось", "error"),
  review: status("Под вопросом", "Нашли, но не уверены", "feature"),
  retryable_error: status("Повтор", "Повтор позже", "away"),
  terminal_error: status("Ошибка", "Не получилось", "error"),
};

export const jobResultLabels: Record<JobResult, StatusLabel> = {
  phone: status("Телефон", "Найден телефон", "success"),
  email: status("Почта", "Только почта", "warning"),
  found: status("Найдено", "Найдены данные", "success"),
  no_data: status("Нет данных", "Ничего не нашлось", "error"),
  review: status("Под вопросом", "Нашли, но не уверены", "feature"),
  error: status("Ошибка", "Не получилось", "error"),
};

export interface PhaseLabel {
  label: string;
  tone: Tone;
  // Drawn as moving.
  live: boolean;
  // The method is switched on, whether or not it sends right now.
  running: boolean;
}

export const telegramPhaseLabels: Record<TelegramPhase, PhaseLabel> = {
  stopped: { label: "Остановлен", tone: "faded", live: false, running: false },
  starting: { label: "Подключается", tone: "information", live: true, running: true },
  running: { label: "Работает", tone: "success", live: true, running: true },
  waiting_limit: { label: "Лимит исчерпан", tone: "warning", live: false, running: true },
  problem: { label: "Нужна помощь", tone: "error", live: false, running: false },
};

// A value the server sends from a closed set can still be one this build has
// no word for (a newer server, a broken answer): it gets the fallback, and
// names an object already has ("constructor") are never read as entries.
export function labelOf<K extends string, V, F = V>(table: Readonly<Partial<Record<K, V>>>, value: unknown, fallback: F): V | F {
  if (typeof value !== "string" || !Object.prototype.hasOwnProperty.call(table, value)) return fallback;
  return table[value as K] as V;
}

// The neutral word for a state this build does not know.
export const unknownStatus: StatusLabel = status("—", "—", "faded");
export const unknownPhase: PhaseLabel = { label: "—", tone: "faded", live: false, running: false };

export const enrichmentStateLabel = (state: unknown, fallback: StatusLabel = unknownStatus) =>
  labelOf(enrichmentStateLabels, state, fallback);
export const jobStateLabel = (state: unknown, fallback: StatusLabel = unknownStatus) => labelOf(jobStateLabels, state, fallback);
export const jobResultLabel = (result: unknown) => labelOf(jobResultLabels, result, unknownStatus);
export const telegramPhaseLabel = (phase: unknown) => labelOf(telegramPhaseLabels, phase, unknownPhase);

// The label record that stands for a tone on its own.
export function toneStatus(tone: Tone): StatusLabel {
  switch (tone) {
    case "success":
      return jobStateLabels.found;
    case "warning":
      return enrichmentStateLabels.email_only;
    case "error":
      return jobStateLabels.terminal_error;
    case "feature":
      return jobStateLabels.review;
    case "information":
      return jobStateLabels.running;
    case "away":
      return jobStateLabels.retryable_error;
    case "faded":
      return jobStateLabels.queued;
  }
}

interface PauseRule {
  matches(reason: string): boolean;
  text: string;
}

const exactly =
  (...values: string[]) =>
  (reason: string) =>
    values.includes(reason);
const containing =
  (...parts: string[]) =>
  (reason: string) =>
    parts.some((part) => reason.includes(part));

const pauseRules: readonly PauseRule[] = [
  { matches: exactly("starting"), text: "Подключается к Telegram" },
  { matches: exactly("hour_cap"), text: "Лимит бота: 40 запросов за час" },
  { matches: exactly("day_cap"), text: "Лимит бота: 75 запросов за сутки" },
  { matches: exactly("rolling_7d_cap"), text: "Лимит бота: 400 запросов за неделю" },
  { matches: containing("subscription"), text: "Бот просит подписаться на канал" },
  { matches: exactly("telegram_limit"), text: "У бота закончилась подписка" },
  { matches: exactly("telegram_throttle"), text: "Бот просит писать реже" },
  { matches: exactly("telegram_mismatch"), text: "Ответ бота не совпал с запросом" },
  { matches: exactly("report_fetch_failed"), text: "Не удалось скачать отчёт бота" },
  { matches: containing("proxy"), text: "Нет связи с Telegram" },
  { matches: containing("session", "unauthorized"), text: "Нужно заново войти в Telegram" },
  { matches: containing("flood"), text: "Telegram попросил сделать паузу" },
  { matches: exactly("unresolved_attempt", "reconcile_required"), text: "Неясно, дошёл ли прошлый запрос" },
  { matches: containing("timeout", "delivery_unknown", "anchor"), text: "Бот не ответил вовремя" },
  { matches: containing("bot"), text: "Бот не отвечает" },
];

// Why the Dukhless method stands still, in words.
export function telegramPauseText(reason: string | null | undefined): string | null {
  if (!reason) return null;
  const lowered = reason.toLowerCase();
  return pauseRules.find((rule) => rule.matches(lowered))?.text ?? "Остановлен из-за ошибки";
}

export interface BotHubStatus {
  label: string;
  tone: Tone;
  live: boolean;
  problem: string | null;
  // No new work can start.
  blocked: boolean;
}

function balanceOf(method: Pick<LookupMethod, "balance">): number | null {
  if (method.balance === null || method.balance.trim() === "") return null;
  const balance = Number(method.balance);
  return Number.isFinite(balance) ? balance : null;
}

export function botHubStatus(
  method: Pick<LookupMethod, "enabled" | "state" | "last_error_code" | "balance" | "queue_count" | "running_count">,
): BotHubStatus {
  const code = (method.last_error_code ?? "").toLowerCase();
  const balance = balanceOf(method);
  if (!method.enabled || method.state === "disabled") {
    return { label: "Выключен", tone: "faded", live: false, problem: "BotHub выключен на сервере", blocked: true };
  }
  if (code.includes("balance") && method.state === "paused" && balance !== null && balance > 0) {
    return {
      label: "Пауза",
      tone: "warning",
      live: false,
      problem: "Кредиты пополнены — BotHub продолжит в течение минуты",
      blocked: false,
    };
  }
  if (code.includes("balance") || (balance !== null && balance <= 0)) {
    return { label: "Нет кредитов", tone: "error", live: false, problem: "Закончились кредиты BotHub", blocked: true };
  }
  if (code.includes("auth")) {
    return { label: "Нет доступа", tone: "error", live: false, problem: "BotHub не принял ключ", blocked: true };
  }
  if (method.state === "paused" || method.state === "error") {
    return { label: "Пауза", tone: "warning", live: false, problem: null, blocked: false };
  }
  if (method.queue_count > 0 || method.running_count > 0) {
    return { label: "Работает", tone: "success", live: true, problem: null, blocked: false };
  }
  return { label: "Свободен", tone: "faded", live: false, problem: null, blocked: false };
}
