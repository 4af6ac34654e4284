import { describe, expect, it } from "vitest";
import { ApiError } from "../../../lib/apiError";
import type { LookupMethod, OverviewLaunch } from "../../../lib/records";
import {
  basesCountText,
  basesRowCount,
  botHubCardStatus,
  cardFailureText,
  chartDays,
  chartScale,
  chartTooltipDate,
  countUpMs,
  drawnValue,
  dukhlessCardLaunches,
  dukhlessStatusLine,
  finishText,
  frontWave,
  liquidLevel,
  localDay,
  monthTickPositions,
  pendingOver,
  preferred,
  resultShares,
  rowHeights,
  shownLaunch,
  shownPhase,
  sizeText,
  waveSurface,
  weekBadge,
} from "../overviewRules";

function launch(id: number, patch: Partial<OverviewLaunch> = {}): OverviewLaunch {
  return {
    id,
    name: `L${id}`,
    dataset_id: 1,
    dataset_name: `D${id}`,
    method_code: "bothub",
    state: "running",
    created_at: "2026-03-01T00:00:00Z",
    started_at: null,
    estimated_unique_people: 0,
    jobs_total: 10,
    done: 1,
    found: 0,
    no_data: 0,
    review: 0,
    errors: 0,
    queued: 0,
    in_flight: 0,
    eta_finish_at: null,
    ...patch,
  };
}

describe("chart", () => {
  it("scales a best day of 25 to steps of 3 up to 36, a single find drawn at 1.5", () => {
    expect(chartScale(25)).toEqual({ step: 3, top: 36, half: 1.5 });
    expect(drawnValue(1, 3)).toBe(1.5);
    expect(drawnValue(0, 3)).toBe(0);
    expect(drawnValue(25, 3)).toBe(25.5);
    expect(chartScale(0)).toEqual({ step: 1, top: 12, half: 0.5 });
    expect(chartScale(12)).toEqual({ step: 1, top: 12, half: 0.5 });
  });

  it.each([
    [120, 100, "+20%", true],
    [80, 100, "\u221220%", false],
    [100, 100, null, null],
    [50, 0, null, null],
    [50, null, null, null],
  ])("week %i against %s", (total, previous, text, up) => {
    const badge = weekBadge(total, previous);
    expect(badge?.text ?? null).toBe(text);
    expect(badge?.up ?? null).toBe(up);
  });

  it("reads days as local dates and compares with the seven before", () => {
    expect(localDay("2026-03-05")?.getDate()).toBe(5);
    expect(localDay("2026-03-05")?.getHours()).toBe(0);
    const results = Array.from({ length: 14 }, (_, i) => ({
      day: `2026-03-${String(i + 1).padStart(2, "0")}`,
      found: i < 7 ? 1 : 2,
      no_data: 0,
      review: 0,
      error: 0,
      telegram: 0,
      bothub: 0,
    }));
    const week = chartDays(results, "week");
    expect(week.days.map((d) => d.weekday)).toEqual(["Вс", "Пн", "Вт", "Ср", "Чт", "Пт", "Сб"]);
    expect(week.previous).toBe(7);
    expect(chartDays(results.slice(1), "week").previous).toBeNull();
    expect(chartDays(results, "month").previous).toBeNull();
    expect(monthTickPositions(30)).toEqual([0, 7, 15, 22, 29]);
  });

  it.each([
    [new Date(2026, 11, 16), "Ср, 16 декабря"],
    [new Date(2026, 2, 1), "Вс, 1 марта"],
  ])("the tooltip's first line for %s begins with a capital", (date, text) => {
    expect(chartTooltipDate(date)).toBe(text);
  });
});

describe("coverage figure", () => {
  it.each([
    ["the first figure", true, false, 1250],
    ["a later change, a new mode among them", false, false, 300],
    ["the first figure with reduced motion", true, true, 0],
    ["a later change with reduced motion", false, true, 0],
  ])("%s counts up over the set time", (_, first, reduced, ms) => {
    expect(countUpMs(first, reduced)).toBe(ms);
  });
});

describe("flask", () => {
  it("keeps the liquid at the 15 % mark for a launch at 7 %", () => {
    expect(liquidLevel(7)).toBe(liquidLevel(15));
    expect(liquidLevel(7)).toBe(140);
    expect(liquidLevel(100)).toBe(21);
    expect(liquidLevel(150)).toBe(21);
    const surface = waveSurface(7, 0, { ...frontWave, amplitude: 0, slope: 0 });
    expect(surface).toHaveLength(37);
    expect(surface[0]).toEqual([90.5, 140]);
    expect(surface[36]).toEqual([230.5, 140]);
  });
});

describe("Dukhless card", () => {
  it("prefers the status query unless it failed while the overview answers", () => {
    expect(preferred("own", false, "overview", false)).toBe("own");
    expect(preferred("own", true, "overview", false)).toBe("overview");
    expect(preferred("own", true, "overview", true)).toBe("own");
    expect(preferred(null, false, "overview", false)).toBe("overview");
    expect(preferred("own", true, null, false)).toBe("own");
  });

  it("orders launches by finish, those without one last", () => {
    const list = [
      launch(3, { method_code: "telegram" }),
      launch(2, { method_code: "telegram", eta_finish_at: "2026-03-05T00:00:00Z" }),
      launch(1, { method_code: "telegram" }),
      launch(4, { method_code: "telegram", eta_finish_at: "2026-03-04T00:00:00Z" }),
      launch(5),
    ];
    expect(dukhlessCardLaunches(list).map((l) => l.id)).toEqual([4, 2, 1, 3]);
  });

  it("holds a pending start until the phase moves, a stop until stopped, both at most 20 s", () => {
    const start = { kind: "start" as const, from: "stopped" as const, since: 0, settled: false };
    expect(shownPhase(start, "stopped")).toBe("starting");
    expect(shownPhase({ ...start, kind: "stop" }, "running")).toBe("stopped");
    expect(shownPhase(null, undefined)).toBe("stopped");
    expect(pendingOver(start, "running", 1000)).toBe(false);
    expect(pendingOver({ ...start, settled: true }, "stopped", 19999)).toBe(false);
    expect(pendingOver({ ...start, settled: true }, "starting", 1000)).toBe(true);
    expect(pendingOver({ ...start, from: "problem", settled: true }, "problem", 1000)).toBe(false);
    expect(pendingOver(start, "stopped", 20000)).toBe(true);
    const stop = { kind: "stop" as const, from: "running" as const, since: 0, settled: true };
    expect(pendingOver(stop, "running", 12000)).toBe(false);
    expect(pendingOver(stop, "stopped", 100)).toBe(true);
    expect(pendingOver(stop, "running", 20000)).toBe(true);
    // A phase this build has no word for is not a running one, but it differs.
    expect(pendingOver({ ...start, settled: true }, "paused" as never, 1000)).toBe(true);
    expect(pendingOver({ ...start, from: "paused" as never, settled: true }, "paused" as never, 1000)).toBe(false);
  });

  it("writes a failure with the message's first letter small", () => {
    expect(cardFailureText("остановить", new ApiError(500, "boom"))).toBe("Не удалось остановить: сервер ответил ошибкой");
    expect(cardFailureText("запустить", new Error("x"))).toBe("Не удалось запустить: попробуйте ещё раз");
  });

  const now = new Date(2026, 2, 10, 12, 0, 0);
  const at = (s: number) => new Date(now.getTime() + s * 1000).toISOString();
  it.each([
    [{ phase: "running", next: at(30) }, "следующий запрос через 30 с"],
    [{ phase: "running", next: at(120) }, "следующий запрос в 12:02"],
    [{ phase: "running", next: null, inFlight: 1 }, "ждёт ответ бота"],
    [{ phase: "running", next: at(-5) }, "отправляет запрос"],
    [{ phase: "waiting_limit", next: at(3600) }, "продолжит в 13:00"],
    [{ phase: "waiting_limit", next: null }, ""],
    [{ phase: "stopped", next: null }, "в очереди 3 руководителя"],
    [{ phase: "stopped", next: null, work: false }, "Очередь пуста"],
    [{ phase: "running", next: null, stale: "нет связи · данные на 11:58" }, "нет связи · данные на 11:58"],
  ] as const)("status line %#", (c, text) => {
    const line = dukhlessStatusLine({
      staleText: "stale" in c ? c.stale : null,
      work: "work" in c ? c.work : true,
      phase: c.phase,
      live: { next_send_at: c.next, in_flight: "inFlight" in c ? c.inFlight : 0 },
      queueText: "3 руководителя",
      now,
    });
    expect(line).toBe(text);
  });

  it("says a finish beyond a year plainly", () => {
    expect(finishText(new Date(now.getTime() + 400 * 86400000).toISOString(), now)).toBe("дольше года");
    expect(finishText(at(1800), now)).toBe("закончит ≈ через 30 мин");
  });
});

describe("BotHub card", () => {
  it("shows the running launch first, and a pick while it stays", () => {
    const list = [launch(3, { state: "paused" }), launch(2, { state: "queued" }), launch(1, { state: "running" })];
    expect(shownLaunch(list, null)?.id).toBe(1);
    expect(shownLaunch(list, 3)?.id).toBe(3);
    expect(shownLaunch(list, 99)?.id).toBe(1);
    expect(shownLaunch([launch(5, { state: "complete" }), launch(4, { state: "paused" })], null)?.id).toBe(4);
    expect(shownLaunch([], null)).toBeNull();
  });

  it("calls an idle method with working launches working", () => {
    const idle = { enabled: true, state: "idle", last_error_code: null, balance: "5", queue_count: 0, running_count: 0 } as LookupMethod;
    expect(botHubCardStatus(idle, [launch(1, { state: "queued" })])).toMatchObject({ label: "Работает", live: true });
    expect(botHubCardStatus(idle, [launch(1, { state: "paused" })]).label).toBe("Свободен");
    expect(botHubCardStatus({ ...idle, state: "paused" }, [launch(1)]).label).toBe("Пауза");
  });
});

describe("results, datasets and the grid", () => {
  it("draws a 1 % state at least 3 % wide, largest first", () => {
    const shares = resultShares({ found: 99, review: 1 });
    expect(shares.map((s) => s.state)).toEqual(["found", "review"]);
    expect(shares[1]?.width).toBeGreaterThanOrEqual(2.9);
    expect(shares.reduce((sum, s) => sum + s.width, 0)).toBeCloseTo(100);
  });

  it.each([
    [0, false, false, 31, "31+"],
    [31, true, false, 31, "31"],
    [50, true, true, 31, "50+"],
    [0, false, false, 29, "29"],
  ])("count of %i loaded (list %s, more %s) with %i on the overview", (loaded, listLoaded, more, overviewCount, text) => {
    expect(basesCountText(loaded, listLoaded, more, overviewCount)).toBe(text);
  });

  it.each([
    [2_450_000, "2,5 млн"],
    [125_400, "125 тыс."],
    [99_999, "99\u00a0999"],
  ])("size %i", (n, text) => {
    expect(sizeText(n)).toBe(text);
  });

  it.each([
    ["a narrow window shows two whatever fits", 1279, 600, 80, 2],
    ["from 1280 px: (400 − 80 − 48) / 42 rounded down", 1280, 400, 80, 6],
    ["exactly one row more", 1440, 80 + 48 + 42 * 7, 80, 7],
    ["one pixel short of it", 1440, 80 + 48 + 42 * 7 - 1, 80, 6],
    ["a short card still shows two", 1440, 150, 80, 2],
  ])("datasets rows: %s", (_, width, listHeight, rowsTop, rows) => {
    expect(basesRowCount(width, listHeight, rowsTop)).toBe(rows);
  });

  it("sizes the rows from the scroll area, 920 px until measured", () => {
    expect(rowHeights(null, null)).toEqual({ first: 372, other: 274 });
    expect(rowHeights(1200, 50)).toEqual({ first: 0.4043 * 1058, other: 0.2978 * 1058 });
    expect(rowHeights(600, null)).toEqual({ first: 372, other: 274 });
    expect(rowHeights(2000, 40)).toEqual({ first: 560, other: 420 });
  });
});
