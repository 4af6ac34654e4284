import { describe, expect, it } from "vitest";
import { ApiError } from "../../../lib/apiError";
import type { Campaign, LookupMethod } from "../../../lib/records";
import { sampleCampaign, sampleLookupMethod } from "../../../lib/__tests__/recordSamples";
import { cancelDescription, groupLaunches, isLargeLaunchRefusal, launchPeopleText, methodLaunches, shownLaunchName } from "../launchRules";
import {
  botHubFigures,
  botHubPhase,
  botHubProblem,
  botHubStartLabel,
  botHubState,
  countdownText,
  creditsView,
  dukhlessFigures,
  dukhlessPhase,
  dukhlessProblem,
  isRunningPhase,
  showsWeekLine,
} from "../methodRules";

function campaign(id: number, patch: Partial<Campaign> = {}): Campaign {
  return sampleCampaign({ id, name: `Запуск ${id}`, ...patch });
}

function method(patch: Partial<LookupMethod> = {}): LookupMethod {
  return sampleLookupMethod({
    id: 2,
    code: "bothub",
    display_name: "BotHub",
    rate_limit_per_second: "5",
    balance: "100",
    currency: "credits",
    spent_total: "0",
    ...patch,
  });
}

describe("shown launch name", () => {
  it.each([
    ["Стоматологии Москвы · Духлес", "Стоматологии Москвы"],
    ["Рестораны — BotHub API", "Рестораны"],
    ["Школы - telegram ", "Школы"],
    ["Школы-BOTHUB", "Школы"],
    ["Духлес для школ", "Духлес для школ"],
    ["· Духлес", "· Духлес"],
    ["Духлес", "Духлес"],
  ])("%s", (name, shown) => {
    expect(shownLaunchName(name)).toBe(shown);
  });
});

describe("cancel text", () => {
  const queued = (n: number) => campaign(1, { expanded: true, progress: { ...campaign(1).progress, queue_count: n } });
  it.each([
    [queued(21), "Поиск не дойдёт до 21 руководителя. Вернуть нельзя."],
    [queued(22), "Поиск не дойдёт до 22 руководителей. Вернуть нельзя."],
    [queued(11), "Поиск не дойдёт до 11 руководителей. Вернуть нельзя."],
    [queued(1), "Поиск не дойдёт до 1 руководителя. Вернуть нельзя."],
    [queued(0), "Вернуть нельзя."],
    [campaign(1, { progress: { ...campaign(1).progress, queue_count: 40 } }), "Запуск не начинался — ничего не потеряется."],
  ])("%#", (launch, text) => {
    expect(cancelDescription(launch)).toBe(text);
  });
});

describe("launch list", () => {
  it("orders by state, then newer first, for the method only", () => {
    const list = [
      campaign(1, { state: "complete" }),
      campaign(2, { state: "draft" }),
      campaign(3, { state: "paused" }),
      campaign(4, { state: "running" }),
      campaign(5, { state: "queued" }),
      campaign(6, { state: "running" }),
      campaign(7, { state: "running", method_code: "telegram" }),
    ];
    expect(methodLaunches(list, "bothub").map((c) => c.id)).toEqual([6, 4, 5, 3, 2, 1]);
  });

  it("keeps finished launches of the last 24 hours apart", () => {
    const now = Date.parse("2026-03-02T12:00:00Z");
    const groups = groupLaunches(
      [
        campaign(1, { state: "complete", completed_at: "2026-03-01T12:00:00Z" }),
        campaign(2, { state: "complete", completed_at: "2026-03-01T11:59:59Z" }),
        campaign(3, { state: "cancelled", completed_at: "2026-03-02T11:00:00Z" }),
        campaign(4, { state: "paused" }),
      ],
      now,
    );
    expect([groups.active, groups.recent, groups.other].map((g) => g.map((c) => c.id))).toEqual([[4], [1], [2, 3]]);
  });

  it("counts people with ≈ until the launch is expanded", () => {
    const expanded = campaign(1, { expanded: true, estimated_unique_people: 50, progress: { ...campaign(1).progress, jobs_total: 48 } });
    expect(launchPeopleText(expanded, null)).toBe("48 руководителей");
    expect(launchPeopleText(campaign(2, { estimated_unique_people: 21 }), null)).toBe("≈ 21 руководитель");
    expect(launchPeopleText(campaign(2, { estimated_unique_people: 21 }), "≈ завтра к 10:00")).toBe("21 руководитель");
  });

  it("recognises the large-launch refusal by code or detail", () => {
    expect(isLargeLaunchRefusal(new ApiError(409, "large_launch_confirmation_required: 6200 people exceed 5000"))).toBe(true);
    expect(isLargeLaunchRefusal(new ApiError(409, "x", "large_launch"))).toBe(true);
    expect(isLargeLaunchRefusal(new ApiError(409, "Only draft campaigns can be queued"))).toBe(false);
  });
});

describe("Dukhless model rules", () => {
  it("counts parked people in the queue but not in idleness", () => {
    expect(dukhlessFigures(null, method({ code: "telegram", queue_count: 4, parked_count: 2 }))).toEqual({
      queue: 6,
      inWork: 0,
      idle: false,
    });
    const base = { phase: "stopped", queue: 0, in_flight: 0, parked: 3 } as const;
    expect(dukhlessFigures({ ...base } as never, null)).toEqual({ queue: 3, inWork: 0, idle: true });
  });

  it.each([
    [false, "problem", "session", "server"],
    [true, "problem", "need_subscription", "subscription"],
    [true, "problem", "reconcile_required", "review"],
    [true, "problem", "bot_anchor_lost", "review"],
    [true, "problem", "telegram_session_unauthorized", "recheck"],
    [true, "running", null, null],
  ] as const)("handler %s, %s %s → %s", (handler, phase, reason, kind) => {
    expect(dukhlessProblem(handler, { phase, pause_reason: reason } as never)?.kind ?? null).toBe(kind);
  });
});

describe("a Dukhless phase the build does not know", () => {
  it("reads as neither running nor live, with a dash for a label", () => {
    const live = { phase: "paused", next_send_at: null } as never;
    expect(isRunningPhase(live)).toBe(false);
    expect(dukhlessPhase(live, new Date())).toEqual({ label: "—", tone: "faded", live: false, hint: null });
  });
});

describe("BotHub model rules", () => {
  it("falls back to the active launches' people when the method counts nothing", () => {
    const launches = [
      campaign(1, { estimated_unique_people: 120 }),
      campaign(2, {
        expanded: true,
        state: "running",
        estimated_unique_people: 500,
        progress: { ...campaign(2).progress, queue_count: 30 },
      }),
      campaign(3, { state: "paused", estimated_unique_people: 999 }),
    ];
    expect(botHubFigures(method({ parked_count: 2 }), launches)).toEqual({ queue: 152, inWork: 0, idle: false });
    expect(botHubFigures(method({ queue_count: 7, running_count: 1 }), launches)).toEqual({ queue: 7, inWork: 1, idle: false });
    expect(botHubFigures(method(), [campaign(3, { state: "paused", estimated_unique_people: 9 })])).toEqual({
      queue: 0,
      inWork: 0,
      idle: true,
    });
  });

  it("calls topped-up credits a pause and says so", () => {
    const state = botHubState(method({ state: "paused", last_error_code: "bothub_balance", balance: "500" }));
    expect(botHubPhase(state, 1, 0)).toMatchObject({ label: "Пауза", tone: "warning" });
    expect(botHubProblem(state, false)).toEqual({ text: "Кредиты пополнены — BotHub продолжит в течение минуты", kind: "balance" });
    const off = botHubState(method({ enabled: false }));
    expect(botHubProblem(off, false)).toEqual({ text: "BotHub выключен на сервере", kind: "none" });
    expect(botHubPhase(botHubState(method()), 1, 0)).toMatchObject({ label: "Работает", live: true });
    expect(botHubPhase(botHubState(method()), 0, 2)).toMatchObject({ label: "Пауза" });
  });

  it.each([
    [2, "Продолжить запуски"],
    [1, "Продолжить запуск"],
    [0, "Запустить BotHub"],
  ])("start label with %i paused", (paused, label) => {
    expect(botHubStartLabel(paused)).toBe(label);
  });
});

describe("side cards", () => {
  it.each([
    [300, 400, null, true],
    [299, 400, null, false],
    [10, 400, "rolling_7d_cap", true],
    [0, 0, null, false],
  ])("week %i of %i (%s)", (week, cap, reason, shown) => {
    expect(
      showsWeekLine({ pause_reason: reason, sent: { hour: 0, day: 0, week }, caps: { gap_seconds: 47, hour: 40, day: 75, week: cap } }),
    ).toBe(shown);
  });

  it.each([
    [75, "1:15"],
    [5, "0:05"],
    [3599, "59:59"],
    [60.9, "1:00"],
  ])("countdown %s s", (seconds, text) => {
    expect(countdownText(seconds)).toBe(text);
  });

  it.each([
    ["100", 50, "0", { known: true, enough: true, meter: 50 }],
    ["100", 150, "0", { known: true, enough: false, meter: 100 }],
    ["0", 5, "0", { known: true, enough: false, meter: 100 }],
    ["300", 0, "100", { known: true, enough: true, meter: 75 }],
    [null, 5, "100", { known: false, enough: false, meter: 0 }],
  ])("credits %s for %i", (balance, queue, spent, view) => {
    expect(creditsView(balance, queue, spent)).toMatchObject(view);
  });
});
