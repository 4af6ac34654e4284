import { formatNumber } from "./format";
import type { MethodCode, MethodCounters, OverviewDataset } from "./records";
import { jobStateLabels } from "./vocab";

// Result totals of lookup work: per method row, over several rows, or as one
// dataset's record on the overview.

export interface MethodTotals {
  jobs: number;
  found: number;
  review: number;
  // No data and errors together.
  noData: number;
  inWork: number;
}

export type TotalsSegmentKey = "found" | "review" | "no_data" | "in_work";

export interface TotalsSegment {
  key: TotalsSegmentKey;
  label: string;
  value: number;
  // The colour of the job state it stands for.
  color: string;
}

const count = (value: number | null | undefined) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

// Jobs in flight: queued, sent, answered, being read.
export function inWorkOf(row: Partial<MethodCounters>): number {
  return count(row.queue_count) + count(row.running_count) + count(row.answered_count) + count(row.processing_count);
}

// Jobs with an outcome: found, under review, no data, failed.
export function doneOf(row: Partial<MethodCounters>): number {
  return count(row.found_count) + count(row.no_data_count) + count(row.review_count) + count(row.error_count);
}

export function rowTotals(row: Partial<MethodCounters>): MethodTotals {
  const found = count(row.found_count);
  const review = count(row.review_count);
  const noData = count(row.no_data_count) + count(row.error_count);
  const inWork = inWorkOf(row);
  return { jobs: found + review + noData + inWork, found, review, noData, inWork };
}

const sumTotals = (list: readonly MethodTotals[]): MethodTotals =>
  list.reduce(
    (sum, t) => ({
      jobs: sum.jobs + t.jobs,
      found: sum.found + t.found,
      review: sum.review + t.review,
      noData: sum.noData + t.noData,
      inWork: sum.inWork + t.inWork,
    }),
    { jobs: 0, found: 0, review: 0, noData: 0, inWork: 0 },
  );

export interface MethodRowTotals<Row> {
  row: Row;
  totals: MethodTotals;
}

// Over a set of method rows: the sum, and the methods that have any job.
export function methodTotals<Row extends Partial<MethodCounters>>(
  rows: readonly Row[] | null | undefined,
): MethodTotals & { methods: MethodRowTotals<Row>[] } {
  const methods = (rows ?? []).map((row) => ({ row, totals: rowTotals(row) })).filter((m) => m.totals.jobs > 0);
  return { ...sumTotals(methods.map((m) => m.totals)), methods };
}

// One dataset of the overview carries its totals ready-made.
export function datasetTotals(
  dataset: Pick<OverviewDataset, "jobs_total" | "found" | "review" | "no_data" | "errors" | "in_work">,
): MethodTotals {
  return {
    jobs: count(dataset.jobs_total),
    found: count(dataset.found),
    review: count(dataset.review),
    noData: count(dataset.no_data) + count(dataset.errors),
    inWork: count(dataset.in_work),
  };
}

// The four result segments, in their fixed order.
export function totalsSegments(totals: MethodTotals): TotalsSegment[] {
  return [
    { key: "found", label: jobStateLabels.found.label, value: totals.found, color: jobStateLabels.found.dot },
    { key: "review", label: jobStateLabels.review.label, value: totals.review, color: jobStateLabels.review.dot },
    { key: "no_data", label: jobStateLabels.no_data.label, value: totals.noData, color: jobStateLabels.no_data.dot },
    { key: "in_work", label: "В работе", value: totals.inWork, color: jobStateLabels.running.dot },
  ];
}

// A method row's progress line: "7 из 10" while work runs, else "5 найдено".
export function methodProgressText(row: Partial<MethodCounters>): string {
  const inWork = inWorkOf(row);
  const done = doneOf(row);
  return inWork > 0 ? `${formatNumber(done)} из ${formatNumber(done + inWork)}` : `${formatNumber(count(row.found_count))} найдено`;
}

export const methodNames: Record<MethodCode, string> = {
  telegram: "Духлес",
  bothub: "BotHub",
};

export function methodName(code: string | null | undefined): string {
  return code === "telegram" || code === "bothub" ? methodNames[code] : (code ?? "—");
}
