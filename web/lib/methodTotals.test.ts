import { describe, expect, it } from "vitest";
import { datasetTotals, methodProgressText, methodTotals, totalsSegments } from "./methodTotals";
import type { MethodCounters } from "./records";

const row = (counters: Partial<MethodCounters>): MethodCounters => ({
  queue_count: 0,
  running_count: 0,
  answered_count: 0,
  processing_count: 0,
  found_count: 0,
  review_count: 0,
  no_data_count: 0,
  error_count: 0,
  ...counters,
});

describe("method totals", () => {
  it.each([
    [{ queue_count: 1, running_count: 1, processing_count: 1, found_count: 7 }, "7 из 10"],
    [{ found_count: 4, no_data_count: 2, error_count: 1, answered_count: 3 }, "7 из 10"],
    [{ found_count: 5, review_count: 2, no_data_count: 9 }, "5 найдено"],
    [{ found_count: 1200, queue_count: 300 }, "1\u00a0200 из 1\u00a0500"],
  ])("a method row %j reads %s", (counters, text) => {
    expect(methodProgressText(row(counters))).toBe(text);
  });

  it("sums the rows, errors with no data, and lists only methods with jobs", () => {
    const totals = methodTotals([
      { method_code: "telegram", ...row({ found_count: 3, error_count: 2, no_data_count: 1, queue_count: 4 }) },
      { method_code: "bothub", ...row({}) },
      { method_code: "bothub", ...row({ review_count: 5, answered_count: 1 }) },
    ]);
    expect(totals).toMatchObject({ jobs: 16, found: 3, review: 5, noData: 3, inWork: 5 });
    expect(totals.methods.map((m) => m.totals.jobs)).toEqual([10, 6]);
    expect(methodTotals(undefined)).toMatchObject({ jobs: 0, methods: [] });
  });

  it("counts missing counters as none", () => {
    expect(methodTotals([{ found_count: 2 }])).toMatchObject({ jobs: 2, inWork: 0 });
  });

  it("reads a dataset record's totals directly and draws the four segments in order", () => {
    const totals = datasetTotals({ jobs_total: 20, found: 8, review: 2, no_data: 5, errors: 1, in_work: 4 });
    expect(totals).toEqual({ jobs: 20, found: 8, review: 2, noData: 6, inWork: 4 });
    expect(totalsSegments(totals).map((s) => [s.label, s.value])).toEqual([
      ["Найдено", 8],
      ["Под вопросом", 2],
      ["Нет данных", 6],
      ["В работе", 4],
    ]);
  });
});
