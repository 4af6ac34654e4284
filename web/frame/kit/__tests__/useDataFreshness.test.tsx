import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../../lib/apiError";
import { connectionKind } from "../../../lib/apiError";
import { judgeFreshness, useDataFreshness, type FreshnessQuery } from "../useDataFreshness";

// Local time of the data in the tests: 14:05.
const t0 = new Date(2025, 4, 12, 14, 5, 0).getTime();
const longAgo = t0 - 3_600_000;

const ok = (updatedAt: number): FreshnessQuery => ({ data: { ok: true }, error: null, status: "success", dataUpdatedAt: updatedAt });
const failedWithData = (updatedAt: number, error: unknown): FreshnessQuery => ({
  data: { ok: true },
  error,
  status: "error",
  dataUpdatedAt: updatedAt,
});
const failedEmpty = (error: unknown): FreshnessQuery => ({ data: undefined, error, status: "error", dataUpdatedAt: 0 });
const waiting: FreshnessQuery = { data: undefined, error: null, status: "pending", dataUpdatedAt: 0 };

const offline = new ApiError(0, "connect failed: refused", "offline");
const slow = new ApiError(0, "timed out", "timeout");
const serverError = new ApiError(500, "internal");

describe("judgeFreshness", () => {
  it.each([
    ["data 14 s old is fresh", [ok(t0)], t0 + 14_000, false, false, ""],
    [
      "data 16 s old with an offline refetch is stale",
      [failedWithData(t0, offline)],
      t0 + 16_000,
      true,
      false,
      "нет связи · данные на 14:05",
    ],
    ["a slow refetch says so", [failedWithData(t0, slow)], t0 + 16_000, true, false, "сервер отвечает медленно · данные на 14:05"],
    [
      "a server error gives its message with a small first letter",
      [failedWithData(t0, serverError)],
      t0 + 20_000,
      true,
      false,
      "сервер ответил ошибкой · данные на 14:05",
    ],
    ["data merely too old counts as a slow server", [ok(t0)], t0 + 16_000, true, false, "сервер отвечает медленно · данные на 14:05"],
    ["one failed and one 3 s old: fresh", [failedWithData(t0 - 60_000, offline), ok(t0)], t0 + 3_000, false, false, ""],
    ["no data and a failed first fetch: missing", [failedEmpty(offline)], t0, false, true, ""],
    ["no data and no error yet: neither", [waiting], t0, false, false, ""],
  ])("%s", (_, queries, now, stale, missing, text) => {
    const result = judgeFreshness(queries, now, longAgo);
    expect([result.stale, result.missing, result.text]).toEqual([stale, missing, text]);
  });

  it("reports the failed fetch's error when missing, a timeout when stale without one", () => {
    expect(judgeFreshness([failedEmpty(offline)], t0, longAgo).error).toBe(offline);
    const tooOld = judgeFreshness([ok(t0)], t0 + 16_000, longAgo).error;
    expect(tooOld).toBeInstanceOf(ApiError);
    expect([(tooOld as ApiError).status, (tooOld as ApiError).code]).toEqual([0, "timeout"]);
    expect(judgeFreshness([ok(t0)], t0 + 1_000, longAgo).error).toBeNull();
  });

  it("takes the latest update as the time of the data", () => {
    const result = judgeFreshness([failedWithData(t0 - 120_000, offline), failedWithData(t0, offline)], t0 + 30_000, longAgo);
    expect([result.at, result.when]).toEqual([t0, "данные на 14:05"]);
  });

  it("counts the moment the page became visible as an update", () => {
    // The window slept for an hour: its old data is not called stale for 15 s.
    const woke = t0 + 3_600_000;
    expect(judgeFreshness([ok(t0)], woke + 15_000, woke).stale).toBe(false);
    expect(judgeFreshness([ok(t0)], woke + 15_001, woke).stale).toBe(true);
    // A query already in error is not helped by it.
    expect(judgeFreshness([failedWithData(t0, offline)], woke + 1_000, woke).stale).toBe(true);
  });
});

describe("connectionKind", () => {
  it.each([
    [slow, "slow"],
    [offline, "offline"],
    [new ApiError(0, "", "cancelled"), "offline"],
    [new TypeError("Failed to fetch"), "offline"],
    ["text", "offline"],
    [serverError, "error"],
    [new ApiError(404, "nope"), "error"],
  ])("%s is %s", (error, kind) => {
    expect(connectionKind(error)).toBe(kind);
  });
});

describe("useDataFreshness", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "setTimeout", "clearTimeout", "Date"] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it("turns stale on its own clock while the queries stay unchanged", () => {
    // After the module's page start, so visibility does not hold the data fresh.
    const start = Date.now() + 60_000;
    vi.setSystemTime(start);
    const query = ok(start - 6_000);
    const { result } = renderHook(() => useDataFreshness(query));
    expect(result.current.stale).toBe(false);
    act(() => {
      vi.advanceTimersByTime(5_000);
    });
    expect(result.current.stale).toBe(false);
    act(() => {
      vi.advanceTimersByTime(5_000);
    });
    expect([result.current.stale, result.current.text.startsWith("сервер отвечает медленно · данные на ")]).toEqual([true, true]);
  });

  it("holds stale data fresh again for 15 s after the page becomes visible", () => {
    const start = Date.now() + 60_000;
    vi.setSystemTime(start);
    const { result } = renderHook(() => useDataFreshness([ok(start - 60_000)]));
    expect(result.current.stale).toBe(true);
    act(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    expect(result.current.stale).toBe(false);
    act(() => {
      vi.advanceTimersByTime(20_000);
    });
    expect(result.current.stale).toBe(true);
  });

  it("keeps missing data missing, with its failure, while a fetch after the failure runs", () => {
    const asked: FreshnessQuery = { ...waiting, fetchStatus: "fetching" };
    const { result, rerender } = renderHook(({ query }) => useDataFreshness(query), {
      initialProps: { query: failedEmpty(offline) },
    });
    expect([result.current.missing, result.current.error]).toEqual([true, offline]);
    rerender({ query: asked });
    expect([result.current.missing, result.current.error]).toEqual([true, offline]);
    rerender({ query: { ...waiting, fetchStatus: "idle" } });
    expect(result.current.missing).toBe(false);
    // A first load has no failure to keep.
    rerender({ query: asked });
    expect(result.current.missing).toBe(false);
  });
});
