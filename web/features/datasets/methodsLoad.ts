import type { DatasetMethodRow } from "../../lib/records";

// The dataset's per-method rows as both of its cards draw them: the rows once
// they came, else the failure held through its retries, else still loading.
export interface MethodsLoad {
  rows: DatasetMethodRow[] | undefined;
  failure: unknown;
  retry: () => void;
  retrying: boolean;
}

export type LoadView = "rows" | "failed" | "loading";

// Rows win over a later failure; a failure without rows is shown as one.
export function loadView(rows: unknown, failure: unknown): LoadView {
  if (rows !== undefined) return "rows";
  return failure !== null && failure !== undefined ? "failed" : "loading";
}
