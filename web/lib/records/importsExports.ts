import type { IsoTime } from "./common";

// Imports and exports.

export interface ImportRun {
  id: number;
  mode: "dry_run" | "apply";
  parent_run_id: number | null;
  state: "queued" | "running" | "complete" | "failed" | "quarantined";
  file_name: string;
  new_count: number;
  updated_count: number;
  duplicate_count: number;
  conflict_count: number;
  quarantined_count: number;
  decision_fingerprint: string | null;
  created_at: IsoTime;
  completed_at: IsoTime | null;
}

export type ExportFormat = "xlsx" | "csv" | "jsonl";

export interface ExportTask {
  task_id: string | number;
  state: string;
  export_id: string | null;
  files: string[];
  // Rows per file extension or base name; `xlsx_truncated_sheets` when a workbook was cut.
  // Read through a number check, so a count the server writes as text still counts.
  row_counts: Record<string, unknown>;
  error_code: string | null;
}
