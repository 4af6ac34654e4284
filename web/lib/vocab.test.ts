// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { LookupMethod } from "./records";
import {
  botHubStatus,
  enrichmentStateLabel,
  enrichmentStateLabels,
  isSearched,
  jobResultLabel,
  jobResultLabels,
  jobStateLabel,
  jobStateLabels,
  labelOf,
  resultStateOrder,
  telegramPauseText,
  telegramPhaseLabel,
  telegramPhaseLabels,
  tonePalette,
  toneStatus,
  type Tone,
} from "./vocab";

describe("label records", () => {
  it("carry label, title, tone and that tone's colours", () => {
    expect(enrichmentStateLabels.review).toEqual({
      label: "Под вопросом",
      title: "Нашли, но не уверены — нужно решение",
      tone: "feature",
      ...tonePalette.feature,
    });
    expect(jobStateLabels.retryable_error).toMatchObject({ label: "Повтор", title: "Повтор позже", tone: "away" });
    expect(jobStateLabels.processing).toMatchObject({ label: "Ответ получен", tone: "information" });
    expect(jobResultLabels.email).toMatchObject({ label: "Почта", title: "Только почта", tone: "warning" });
    expect(Object.keys(enrichmentStateLabels)).toEqual([...resultStateOrder]);
  });

  it.each<[Tone, string, string]>([
    ["success", "Найдено", "Контакты найдены"],
    ["warning", "Только почта", "Только почта, без телефона"],
    ["error", "Ошибка", "Не получилось"],
    ["feature", "Под вопросом", "Нашли, но не уверены"],
    ["information", "Отправлен", "Запрос отправлен"],
    ["away", "Повтор", "Повтор позже"],
    ["faded", "В очереди", "Ждёт своей очереди"],
  ])("toneStatus(%s) is %j", (tone, label, title) => {
    expect(toneStatus(tone)).toMatchObject({ label, title, tone });
  });

  it("counts every state but not_searched as searched", () => {
    expect(resultStateOrder.filter(isSearched)).toEqual(["found", "email_only", "review", "searched_no_data", "pending"]);
  });
});

describe("values outside a vocabulary", () => {
  const neutral = { label: "—", title: "—", tone: "faded", ...tonePalette.faded };
  const neutralPhase = { label: "—", tone: "faded", live: false, running: false };

  // A newer server's words, wrong types, and names every object already has.
  it.each<[string, unknown]>([
    ["a run phase the build does not know", "paused"],
    ["a job result the build does not know", "phone_and_email"],
    ["an empty text", ""],
    ["a name of the object prototype", "constructor"],
    ["the prototype itself", "__proto__"],
    ["a number", 3],
    ["null", null],
    ["absent", undefined],
    ["an object", { state: "found" }],
  ])("%s gets the neutral word in every vocabulary", (_, value) => {
    expect(enrichmentStateLabel(value)).toEqual(neutral);
    expect(jobStateLabel(value)).toEqual(neutral);
    expect(jobResultLabel(value)).toEqual(neutral);
    expect(telegramPhaseLabel(value)).toEqual(neutralPhase);
  });

  it("keeps every known value's own record and takes a caller's fallback", () => {
    for (const state of resultStateOrder) expect(enrichmentStateLabel(state)).toBe(enrichmentStateLabels[state]);
    for (const [state, record] of Object.entries(jobStateLabels)) expect(jobStateLabel(state)).toBe(record);
    for (const [result, record] of Object.entries(jobResultLabels)) expect(jobResultLabel(result)).toBe(record);
    for (const [phase, record] of Object.entries(telegramPhaseLabels)) expect(telegramPhaseLabel(phase)).toBe(record);
    expect(jobStateLabel("paused", jobStateLabels.not_searched)).toBe(jobStateLabels.not_searched);
    expect(labelOf({ a: 1 }, "toString", null)).toBeNull();
  });
});

describe("telegramPauseText", () => {
  it.each<[string | null, string | null]>([
    [null, null],
    ["", null],
    ["STARTING", "Подключается к Telegram"],
    ["hour_cap", "Лимит бота: 40 запросов за час"],
    ["day_cap", "Лимит бота: 75 запросов за сутки"],
    ["rolling_7d_cap", "Лимит бота: 400 запросов за неделю"],
    ["bot_subscription_required", "Бот просит подписаться на канал"],
    ["telegram_limit", "У бота закончилась подписка"],
    ["telegram_throttle", "Бот просит писать реже"],
    ["telegram_mismatch", "Ответ бота не совпал с запросом"],
    ["report_fetch_failed", "Не удалось скачать отчёт бота"],
    ["proxy_down", "Нет связи с Telegram"],
    ["session_expired", "Нужно заново войти в Telegram"],
    ["Unauthorized", "Нужно заново войти в Telegram"],
    ["flood_wait_300", "Telegram попросил сделать паузу"],
    ["reconcile_required", "Неясно, дошёл ли прошлый запрос"],
    ["unresolved_attempt", "Неясно, дошёл ли прошлый запрос"],
    ["bot_timeout", "Бот не ответил вовремя"],
    ["delivery_unknown", "Бот не ответил вовремя"],
    ["anchor_lost", "Бот не ответил вовремя"],
    ["bot_silent", "Бот не отвечает"],
    ["day_cap_soon", "Остановлен из-за ошибки"],
    ["disk", "Остановлен из-за ошибки"],
  ])("%j → %j", (reason, text) => {
    expect(telegramPauseText(reason)).toBe(text);
  });
});

describe("botHubStatus", () => {
  type BotHubFields = Pick<LookupMethod, "enabled" | "state" | "last_error_code" | "balance" | "queue_count" | "running_count">;
  const base: BotHubFields = {
    enabled: true,
    state: "idle",
    last_error_code: null,
    balance: "8379",
    queue_count: 0,
    running_count: 0,
  };

  it.each<[string, Partial<BotHubFields>, Partial<ReturnType<typeof botHubStatus>>]>([
    ["switched off", { enabled: false }, { label: "Выключен", tone: "faded", blocked: true, problem: "BotHub выключен на сервере" }],
    ["disabled on the server", { state: "disabled" }, { label: "Выключен", blocked: true }],
    [
      "topped up while paused",
      { last_error_code: "bothub_balance", state: "paused", balance: "500" },
      { label: "Пауза", tone: "warning", blocked: false, problem: "Кредиты пополнены — BotHub продолжит в течение минуты" },
    ],
    [
      "out of credits by its error",
      { last_error_code: "BOTHUB_BALANCE", state: "error", balance: "500" },
      { label: "Нет кредитов", tone: "error", blocked: true, problem: "Закончились кредиты BotHub" },
    ],
    ["out of credits by its balance", { balance: "0.00" }, { label: "Нет кредитов", blocked: true }],
    ["paused on balance with nothing left", { last_error_code: "balance", state: "paused", balance: "0" }, { label: "Нет кредитов" }],
    [
      "key refused",
      { last_error_code: "auth_failed" },
      { label: "Нет доступа", tone: "error", blocked: true, problem: "BotHub не принял ключ" },
    ],
    ["paused", { state: "paused" }, { label: "Пауза", tone: "warning", blocked: false, problem: null }],
    ["failing", { state: "error" }, { label: "Пауза", blocked: false }],
    ["working", { running_count: 2 }, { label: "Работает", tone: "success", live: true }],
    ["queued work", { queue_count: 1, balance: null }, { label: "Работает", live: true }],
    ["idle", {}, { label: "Свободен", tone: "faded", live: false, blocked: false, problem: null }],
  ])("%s", (_, change, status) => {
    expect(botHubStatus({ ...base, ...change })).toMatchObject(status);
  });
});
