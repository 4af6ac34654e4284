import { describe, expect, it } from "vitest";
import type { Pipeline, PipelineJob, TelegramLive, TelegramLogEntry } from "../../../lib/records";
import { sampleTelegramLive } from "../../../lib/__tests__/recordSamples";
import { buildJournal, journalLimit, journalTime, phaseChangeEntry } from "../journal";

const now = Date.parse("2026-03-10T12:00:00Z");
const at = (minutesAgo: number) => new Date(now - minutesAgo * 60000).toISOString();

function job(id: number, patch: Partial<PipelineJob>): PipelineJob {
  return {
    job_id: id,
    state: "found",
    campaign_id: 1,
    method_code: "telegram",
    updated_at: at(id),
    completed_at: at(id),
    organization_id: 100 + id,
    company_name: `ООО "Ромашка ${id}"`,
    inn: "7700000000",
    has_mobile: false,
    has_email: false,
    result: null,
    ...patch,
  };
}

const pipeline = (working: PipelineJob[], done: PipelineJob[]): Pipeline => ({
  queued: { total: 0, items: [] },
  working: { total: working.length, items: working },
  done: { total: done.length, items: done },
});

function live(patch: Partial<TelegramLive>): TelegramLive {
  return sampleTelegramLive({ phase: "running", queue: 3, caps: { gap_seconds: 47, hour: 40, day: 75, week: 400 }, ...patch });
}

function log(id: number, patch: Partial<TelegramLogEntry>): TelegramLogEntry {
  return { id, severity: "info", category: "telegram", title: "", message: "", payload: null, created_at: at(1), ...patch };
}

describe("journal builder", () => {
  it("names working and done jobs of the method only", () => {
    const feed = buildJournal({
      method: "telegram",
      pipeline: pipeline(
        [job(1, { state: "answered", completed_at: null }), job(2, { state: "running", completed_at: null, method_code: "bothub" })],
        [
          job(3, { result: "phone" }),
          job(4, { result: "email" }),
          job(5, { state: "no_data" }),
          job(6, { state: "review" }),
          job(7, { state: "terminal_error" }),
          job(8, { result: null, state: "found", company_name: "", inn: null }),
        ],
      ),
      now,
    });
    expect(feed.map((e) => [e.id, e.title, e.detail])).toEqual([
      ["work-1-answered", "Ответ получен", "ООО «Ромашка 1»"],
      ["done-3", "Найден телефон", "ООО «Ромашка 3»"],
      ["done-4", "Найдена почта", "ООО «Ромашка 4»"],
      ["done-5", "Нет данных", "ООО «Ромашка 5»"],
      ["done-6", "Под вопросом", "ООО «Ромашка 6»"],
      ["done-7", "Не получилось", "ООО «Ромашка 7»"],
      ["done-8", "Найдены данные", "Без названия"],
    ]);
    expect(feed[0]?.companyId).toBe(101);
  });

  it("draws a result or a state it has no word for neutrally", () => {
    const feed = buildJournal({
      method: "telegram",
      pipeline: pipeline(
        [job(1, { state: "paused" as never, completed_at: null })],
        [job(2, { result: "phone_and_email" as never }), job(3, { result: "constructor" as never })],
      ),
      now,
    });
    expect(feed.map((e) => [e.id, e.title, e.tone])).toEqual([
      ["work-1-paused", "Отправлен запрос", "information"],
      ["done-2", "—", "faded"],
      ["done-3", "—", "faded"],
    ]);
  });

  it("reads only telegram log entries of the last 72 hours, preflight only when not ready", () => {
    const logs = [
      log(1, { title: "preflight", payload: { ready: true } }),
      log(2, { title: "preflight", payload: JSON.stringify({ ready: false, error_code: "proxy_down" }) }),
      log(3, { title: "runtime paused", payload: "not json" }),
      log(4, { severity: "critical", category: "session", title: "x" }),
      log(5, { severity: "error", title: "x", created_at: at(72 * 60 + 1) }),
      log(6, { severity: "error", title: "x", payload: { error_code: "telegram_session_unauthorized" } }),
    ];
    const feed = buildJournal({ method: "telegram", pipeline: null, logs, now });
    expect(feed.map((e) => [e.id, e.title, e.detail])).toEqual([
      ["log-2", "Нет связи с ботом", "Нет связи с Telegram"],
      ["log-3", "Остановлен", "Остановлен из-за ошибки"],
      ["log-6", "Остановлен", "Нужно заново войти в Telegram"],
    ]);
    expect(buildJournal({ method: "bothub", pipeline: null, logs, now })).toEqual([]);
  });

  it("places the live state just after the latest job and does not repeat a logged problem", () => {
    const jobs = pipeline([], [job(5, {})]);
    const latest = Date.parse(at(5));
    const limit = buildJournal({
      method: "telegram",
      pipeline: jobs,
      live: live({ phase: "waiting_limit", pause_reason: "day_cap" }),
      now,
    });
    expect(limit[0]).toMatchObject({ id: "limit-day_cap", at: latest + 1, title: "Лимит исчерпан", detail: null });

    const problem = live({ phase: "problem", pause_reason: "telegram_session_unauthorized" });
    const stated = buildJournal({ method: "telegram", pipeline: jobs, live: problem, now });
    expect(stated[0]).toMatchObject({ id: "problem-telegram_session_unauthorized", detail: "Нужно заново войти в Telegram" });

    const logged = log(9, { severity: "error", payload: { error_code: "telegram_session_unauthorized" }, created_at: at(2) });
    const once = buildJournal({ method: "telegram", pipeline: jobs, live: problem, logs: [logged], now });
    expect(once.map((e) => e.id)).toEqual(["log-9", "done-5"]);

    const older = { ...logged, created_at: at(9) };
    const twice = buildJournal({ method: "telegram", pipeline: jobs, live: problem, logs: [older], now });
    expect(twice.map((e) => e.id)).toEqual(["problem-telegram_session_unauthorized", "done-5", "log-9"]);

    expect(buildJournal({ method: "telegram", pipeline: null, live: live({ phase: "problem" }), now })[0]).toMatchObject({
      id: "problem-unknown",
      at: now,
      detail: "Остановлен из-за ошибки",
    });
  });

  it("adds the company in work unless a working job already names it", () => {
    const current = { company_name: 'ООО "Ромашка 1"', campaign_id: 1, started_at: at(0) };
    const withCurrent = live({ current });
    const alone = buildJournal({ method: "telegram", pipeline: pipeline([], []), live: withCurrent, now });
    expect(alone.map((e) => [e.id, e.detail])).toEqual([[`current-${current.started_at}`, "ООО «Ромашка 1»"]]);
    const working = pipeline([job(1, { state: "running" })], []);
    expect(buildJournal({ method: "telegram", pipeline: working, live: withCurrent, now }).map((e) => e.id)).toEqual(["work-1-running"]);
  });

  it("keeps the first entry of an id and only the newest 24", () => {
    const stopped = phaseChangeEntry("running", "stopped", now);
    if (!stopped) throw new Error("a stop is an entry");
    const extra = [stopped, { ...stopped, title: "later copy" }];
    const done = Array.from({ length: 30 }, (_, i) => job(i + 1, { result: "phone" }));
    const feed = buildJournal({ method: "telegram", pipeline: pipeline([], done), extra, now });
    expect(feed).toHaveLength(journalLimit);
    expect(feed[0]).toMatchObject({ id: `seen-stopped-${now}`, title: "Остановлен" });
    expect(feed.at(-1)?.id).toBe("done-23");
  });
});

describe("phase changes", () => {
  it.each([
    ["running", "stopped", "Остановлен"],
    ["problem", "stopped", "Остановлен"],
    ["stopped", "starting", "Запущен"],
    ["problem", "running", "Запущен"],
    ["starting", "running", null],
    ["running", "waiting_limit", null],
    ["waiting_limit", "running", null],
  ] as const)("%s → %s", (from, to, title) => {
    expect(phaseChangeEntry(from, to, 5)?.title ?? null).toBe(title);
  });
});

describe("entry times", () => {
  const today = new Date(2026, 2, 10, 15, 0);
  it.each([
    [new Date(2026, 2, 10, 9, 5), "09:05"],
    [new Date(2026, 2, 11, 0, 30), "00:30"],
    [new Date(2026, 2, 9, 23, 59), "вчера"],
    [new Date(2026, 2, 7, 12, 0), "7 мар"],
  ])("%s", (moment, text) => {
    expect(journalTime(moment.getTime(), today)).toBe(text);
  });
});
