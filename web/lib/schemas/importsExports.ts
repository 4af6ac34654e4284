import * as v from "valibot";
import type { PickedImportFile } from "../apiEndpoints";
import type { ExportTask, ImportRun } from "../records";
import { code, count, countOrNull, idOrText, rec, type Schema, text, textOrNull, listOf } from "./base";

// Imports and exports, with the shell's answers to a save and a pick.

export const importRun: Schema<ImportRun> = rec({
  id: count,
  mode: code<ImportRun["mode"]>(),
  parent_run_id: countOrNull,
  state: code<ImportRun["state"]>(),
  file_name: text,
  new_count: count,
  updated_count: count,
  duplicate_count: count,
  conflict_count: count,
  quarantined_count: count,
  decision_fingerprint: textOrNull,
  created_at: text,
  completed_at: textOrNull,
});

export const importRuns = listOf(importRun);

export const importStarted: Schema<{ import_run_id: number }> = rec({ import_run_id: count });

export const exportTask: Schema<ExportTask> = rec({
  task_id: idOrText,
  state: text,
  export_id: textOrNull,
  // No files named yet, no counts yet: empty.
  files: v.nullish(listOf(text), []),
  row_counts: v.nullish(v.record(text, v.unknown()), {}),
  error_code: textOrNull,
});

export const savedPath: Schema<string> = text;

export const pickedImportFile: Schema<PickedImportFile | null> = v.nullable(rec({ path: text, fileName: text, sizeBytes: count }));
