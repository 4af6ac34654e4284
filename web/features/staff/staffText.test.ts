// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { Caller } from "../../lib/records";
import { sampleCaller } from "../../lib/__tests__/recordSamples";
import { alertDetails, alertTitle, resolutionText } from "./alertText";
import { actorLabel, callerDisplay, callerStatus, pauseText, queueText } from "./callerText";
import { packIdempotencyKey, packSegments, previewHeadline, previewPerCaller, previewSkipped } from "./packText";
import { decadeMark, freeMark, missMark, talkMark, touchMarkText, touchSummary } from "./touchMarks";
import { botStatus, formatMinutes, formatSeconds } from "./vocabulary";

describe("touch marks", () => {
  it("uses the exact code points", () => {
    expect(Array.from(talkMark, (c) => c.codePointAt(0))).toEqual([0x1f7e0]);
    expect(Array.from(missMark, (c) => c.codePointAt(0))).toEqual([0x26ab, 0xfe0f]);
    expect(Array.from(freeMark, (c) => c.codePointAt(0))).toEqual([0x26aa, 0xfe0f]);
    expect(Array.from(decadeMark, (c) => c.codePointAt(0))).toEqual([0x25b6]);
  });

  const repeat = (mark: string, n: number) => mark.repeat(n);
  it.each([
    ["limit 20, twelve marks, the twelfth a talk", "bbbbbbbbbbbt", 20, decadeMark + missMark + talkMark + repeat(freeMark, 8)],
    ["limit 0 counts as one", "", 0, freeMark],
    ["missing limit counts as one", "", null, freeMark],
    ["limit 5, no marks", "", 5, repeat(freeMark, 5)],
    ["a fractional limit keeps its whole part", "t", 3.9, talkMark + repeat(freeMark, 2)],
    [
      "limit 20, 25 marks: last decade, no free marks",
      "b".repeat(10) + "t" + "b".repeat(14),
      20,
      decadeMark + talkMark + repeat(missMark, 9),
    ],
    ["three misses on limit 3", "bbr", 3, repeat(missMark, 3)],
    ["marks that are not text count as none", 42, 2, repeat(freeMark, 2)],
  ])("%s", (_, marks, limit, expected) => {
    expect(touchMarkText(marks, limit)).toBe(expected);
  });

  it.each([
    ["", 20, "Касаний 0 из 20"],
    ["btb", 20, "Касаний 3 из 20: 2 без разговора, 1 разговор"],
    ["tt", 0, "Касаний 2 из 1: 2 разговора"],
    ["bb", 10.7, "Касаний 2 из 10: 2 без разговора"],
  ])("summary of %j with limit %j", (marks, limit, expected) => {
    expect(touchSummary(marks, limit)).toBe(expected);
  });
});

const caller = (extra: Partial<Caller>): Caller => sampleCaller({ name: "Вера Лорн", username: "vera_lorn", ...extra });

describe("callers", () => {
  it.each([
    [{ name: "Вера Лорн" }, { name: "Вера Лорн", handle: "@vera_lorn" }],
    [{ name: "@Vera_Lorn" }, { name: "@vera_lorn", handle: null }],
    [{ name: "  " }, { name: "@vera_lorn", handle: null }],
  ])("display of %j", (extra, expected) => {
    expect(callerDisplay(caller(extra))).toEqual(expected);
  });

  const now = new Date(2026, 2, 10, 15, 0);
  it.each([
    [{ state: "blocked" as const, online: true }, "доступ закрыт", "error"],
    [{ state: "paused" as const }, "пауза", "warning"],
    [{ state: "invited" as const }, "Старт не нажат", "away"],
    [{ bound: false }, "Старт не нажат", "away"],
    [{ online: true }, "на линии", "success"],
    [{ last_seen_at: null }, "нажатий ещё не было", "faded"],
    [{ last_seen_at: new Date(2026, 2, 10, 14, 59, 30).toISOString() }, "в боте только что", "faded"],
    [{ last_seen_at: new Date(2026, 2, 10, 14, 1).toISOString() }, "в боте 59 мин назад", "faded"],
    [{ last_seen_at: new Date(2026, 2, 10, 0, 5).toISOString() }, "в боте сегодня в 00:05", "faded"],
    [{ last_seen_at: new Date(2026, 2, 9, 23, 50).toISOString() }, "в боте вчера в 23:50", "faded"],
    [{ last_seen_at: new Date(2026, 2, 2, 12, 0).toISOString() }, "в боте 2 марта", "faded"],
  ])("status of %j", (extra, label, tone) => {
    const status = callerStatus(caller(extra), now);
    expect([status.label, status.tone]).toEqual([label, tone]);
  });

  it.each([
    ["", null],
    ["AUTO", "бот"],
    ["tg:@lena_k", "@lena_k"],
    ["key@k12", "в программе"],
    ["vera-main@k3", "vera-main"],
    ["Desktop-App", "в программе"],
    ["Олег", "Олег"],
  ])("actor %j", (text, label) => {
    expect(actorLabel(text)).toBe(label);
  });

  it.each([
    [{ paused_by: "auto", pause_reason: "Пауза открывает номера без отметок." }, "Автопауза: открывает номера без отметок"],
    [{ paused_by: "bot", pause_reason: null }, "Автопауза"],
    [{ paused_by: "key@k7", pause_reason: null }, "Пауза · в программе"],
    [{ paused_by: "key@k7", pause_reason: "пауза из программы." }, "Пауза · в программе"],
    [{ paused_by: null, pause_reason: "Пауза: ушёл на обед" }, "Пауза: пауза: ушёл на обед"],
    [{ paused_by: "tg:boss_x", pause_reason: "Обед" }, "Пауза · @boss_x: обед"],
  ])("pause text of %j", (extra, text) => {
    expect(pauseText(caller({ state: "paused", ...extra }))).toBe(text);
  });

  it("has no pause text unless paused", () => {
    expect(pauseText(caller({ paused_by: "bot" }))).toBeNull();
  });

  it.each([
    [
      { total: 0, due_now: 3 },
      { total: "—", now: null },
    ],
    [
      { total: 12, due_now: 0 },
      { total: "12", now: "сейчас нет" },
    ],
    [
      { total: 1200, due_now: 4 },
      { total: "1\u00a0200", now: "сейчас 4" },
    ],
  ])("queue %j", (queue, expected) => {
    expect(queueText(queue)).toEqual(expected);
  });
});

describe("durations", () => {
  it.each([
    [null, "—"],
    [Number.NaN, "—"],
    [-3, "0 с"],
    [59.4, "59 с"],
    [120, "2 мин"],
    [125, "2 мин 5 с"],
    [3600, "1 ч"],
    [3720, "1 ч 2 мин"],
  ])("seconds %j", (value, text) => {
    expect(formatSeconds(value)).toBe(text);
  });

  it.each([
    [null, "0 мин"],
    [59, "59 мин"],
    [60, "1 ч"],
    [135, "2 ч 15 мин"],
  ])("minutes %j", (value, text) => {
    expect(formatMinutes(value)).toBe(text);
  });
});

describe("bot, alerts and resolutions", () => {
  const now = new Date(2026, 2, 10, 15, 0);
  it.each([
    [
      "offline",
      new Date(2026, 2, 10, 9, 5).toISOString(),
      "Telegram не отвечает с 09:05. Нажатия сотрудников ждут и дойдут, когда связь вернётся.",
    ],
    [
      "offline",
      new Date(2026, 2, 9, 22, 0).toISOString(),
      "Telegram не отвечает с 9 марта. Нажатия сотрудников ждут и дойдут, когда связь вернётся.",
    ],
    ["offline", null, "Telegram не отвечает. Нажатия сотрудников ждут и дойдут, когда связь вернётся."],
    ["stopped", null, "Бот на сервере выключен — сотрудники не получают номера."],
  ])("bot %s since %j", (state, last, hint) => {
    expect(botStatus({ state, last_poll_ok_at: last }, now).hint).toBe(hint);
  });

  it.each([
    [
      { rule: "auto_pause", title: "Своё", details: { unresolved: 14.7 } },
      "пауза поставлена автоматически: открывает номера без отметок",
      "За 10 мин: номеров без отметки — 14",
    ],
    [{ rule: "reveals_per_day", title: "Много номеров", details: {} }, "Много номеров", "За день: номеров 0 (норма — до 150)"],
    [
      { rule: "fast_statuses", title: "fast_statuses", details: { statuses: "x" } },
      "ставит статусы, не дожидаясь звонка",
      "За 10 мин: быстрых статусов 0 (до 4 с после показа номера)",
    ],
    [{ rule: "strange", title: "", details: {} }, "необычные нажатия в боте", null],
  ])("alert %j", (alert, title, details) => {
    expect(alertTitle(alert)).toBe(title);
    expect(alertDetails(alert)).toBe(details);
  });

  it.each([
    [{ resolution: null, resolved_by: "key@k1", resolved_at: null }, null],
    [
      { resolution: "ok" as const, resolved_by: "key@k1", resolved_at: new Date(2026, 2, 10, 9, 0).toISOString() },
      "Всё в порядке · в программе, 09:00",
    ],
    [{ resolution: "paused" as const, resolved_by: null, resolved_at: new Date(2026, 2, 8, 9, 0).toISOString() }, "Пауза · 8 марта, 09:00"],
    [{ resolution: "blocked" as const, resolved_by: "bot", resolved_at: null }, "Блокировка · бот"],
  ])("resolution %j", (alert, text) => {
    expect(resolutionText(alert, now)).toBe(text);
  });
});

describe("packs and previews", () => {
  it("splits a pack's clients into the four segments", () => {
    expect(packSegments({ fresh: 5, retry: 3, talked: 6, archived: 4 })).toEqual({ talked: 6, retry: 0, archived: 1, fresh: 5 });
    expect(packSegments({ fresh: -1, retry: 2.9, talked: 1, archived: 0 })).toEqual({ talked: 1, retry: 1, archived: 0, fresh: 0 });
  });

  const kinds = (director_mobile: number, person_mobile: number, director_direct: number, office: number) => ({
    director_mobile,
    person_mobile,
    director_direct,
    office,
  });
  it.each([
    [0, kinds(0, 0, 0, 0), "Новых номеров нет"],
    [1, kinds(0, 1, 0, 0), "Будет выдан 1 номер — мобильный"],
    [40, kinds(30, 10, 0, 0), "Будет выдано 40 номеров — все мобильные"],
    [10, kinds(5, 2, 3, 0), "Будет выдано 10 номеров: 7 мобильных, 3 прямых"],
    [22, kinds(21, 0, 0, 1), "Будет выдано 22 номера: 21 мобильный, 1 общий"],
    [3, kinds(0, 0, 0, 0), "Будет выдано 3 номера"],
  ])("headline for %j numbers", (will_add, by_kind, text) => {
    expect(previewHeadline({ will_add, by_kind })).toBe(text);
  });

  it("lists what a give skips", () => {
    const preview = {
      skipped_with_callers: [
        { name: "Вера", count: 2 },
        { name: "Олег", count: 0 },
        { name: "Лена", count: 1 },
      ],
      skipped_in_pool: 4,
      no_phone: 5,
      archived: 0,
      closed: 1,
      duplicates: 2,
    };
    expect(previewSkipped(preview, true)).toBe(
      "Пропустим 15: уже у сотрудников — 3 (Вера — 2, Лена — 1), в пуле — 4, без мобильного — 5, закрыты — 1, повторы номера — 2",
    );
    expect(previewSkipped({ ...preview, skipped_with_callers: [], skipped_in_pool: 0, closed: 0, duplicates: 0 }, false)).toBe(
      "Пропустим 5: без номера — 5",
    );
    expect(
      previewSkipped({ skipped_with_callers: [], skipped_in_pool: 0, no_phone: 0, archived: 0, closed: 0, duplicates: 0 }, false),
    ).toBeNull();
  });

  it("names who gets how much", () => {
    expect(
      previewPerCaller([
        { caller_id: 3, name: "Вера", count: 5 },
        { caller_id: 4, name: "Олег", count: 0 },
        { caller_id: null, name: "pool", count: 2 },
      ]),
    ).toBe("Вера — 5, в общий пул — 2");
    expect(previewPerCaller([])).toBeNull();
  });

  it("keys a give by its content, not by key order or null members", () => {
    const a = { source: { kind: "archive", lead_ids: [3, 1] }, caller_ids: [2, 5] };
    const b = { caller_ids: [2, 5], source: { lead_ids: [3, 1], kind: "archive", note: null } };
    const key = packIdempotencyKey(a, "0.k3j-9x");
    expect(key).toMatch(/^arkvel-staff-[0-9a-z]+-0k3j9x$/);
    expect(packIdempotencyKey(b, "0.k3j-9x")).toBe(key);
    expect(packIdempotencyKey({ ...a, caller_ids: [5, 2] }, "0.k3j-9x")).not.toBe(key);
    expect(packIdempotencyKey(a, "---")).toMatch(/-x$/);
    expect(packIdempotencyKey(a, "a".repeat(30))).toMatch(/-a{24}$/);
  });
});
