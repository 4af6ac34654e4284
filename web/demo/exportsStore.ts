import type { ExportTask } from "../lib/records";
import { areaState, fail, type Ctx } from "./context";

// Server-side exports: a task runs for a while, then holds the files of its format.

export type ExportKind = "xlsx" | "csv" | "jsonl" | "all" | "places";

const filesOf: Record<ExportKind, readonly string[]> = {
  xlsx: ["profiles.xlsx"],
  csv: ["contacts.csv"],
  jsonl: ["profiles.jsonl"],
  all: ["profiles.xlsx", "contacts.csv", "profiles.jsonl"],
  places: ["places.xlsx"],
};

export const isExportKind = (value: unknown): value is ExportKind => typeof value === "string" && Object.hasOwn(filesOf, value);

export const exportRunMs = 2200;
export const demoExportId = "demo-export-0001";
const defaultRows = 412;

interface StoredExport {
  id: number;
  kind: ExportKind;
  rows: number;
  createdAt: number;
}

interface ExportsState {
  tasks: Map<number, StoredExport>;
  nextId: number;
}

const exportsState = (ctx: Ctx) => areaState<ExportsState>(ctx.world, "exports", () => ({ tasks: new Map(), nextId: 700 }));

export function startExport(ctx: Ctx, kind: ExportKind, rows = defaultRows) {
  const state = exportsState(ctx);
  const task: StoredExport = { id: state.nextId++, kind, rows, createdAt: ctx.now() };
  state.tasks.set(task.id, task);
  return { accepted: true, task_id: task.id, state: "queued" };
}

const extensionOf = (file: string) => file.slice(file.lastIndexOf(".") + 1);

export function exportTask(ctx: Ctx, id: number): ExportTask {
  const task = exportsState(ctx).tasks.get(id);
  if (!task) fail(404, "Export task not found");
  if (ctx.now() - task.createdAt < exportRunMs) {
    return { task_id: task.id, state: "running", export_id: null, files: [], row_counts: {}, error_code: null };
  }
  const files = [...filesOf[task.kind]];
  const rowCounts: Record<string, number> = {};
  for (const file of files) rowCounts[extensionOf(file)] = task.rows;
  if (ctx.switch("demo-meth") === "xlsx-cut" && files.some((f) => f.endsWith(".xlsx"))) rowCounts.xlsx_truncated_sheets = 1;
  return { task_id: task.id, state: "complete", export_id: demoExportId, files, row_counts: rowCounts, error_code: null };
}
