import { demoActive } from "../../../lib/apiClient";
import { downloadExportFile } from "../../../lib/apiEndpoints";
import { browserFileName } from "../../../lib/fileName";
import { getExport } from "../api";
import { errorText, HumanError, isServerTrouble } from "../../../lib/apiError";
import { isNativeShell } from "../../../lib/bridge";
import type { ExportFormat, ExportTask, TaskAccepted } from "../../../lib/records";

// Exports are built by the server as background tasks; this module creates a
// task, follows it, fetches the file and keeps the outcome. Its phases live
// outside any screen, keyed "scope.id", so every screen showing the same
// record sees the same run, and leaving a screen does not stop it.

export type ExportScope = "datasets" | "places";

export type ExportPhase =
  | { kind: "idle" }
  | { kind: "working"; format: ExportFormat }
  | {
      kind: "done";
      fileName: string;
      path: string | null;
      rows: number | null;
      truncated: boolean;
      format: ExportFormat;
      at: number;
    }
  | { kind: "error"; message: string; format: ExportFormat; at: number };

// What the task is and how its file is to be named.
export interface ExportSpec {
  scope: ExportScope;
  id: number;
  create: (format: ExportFormat) => Promise<TaskAccepted>;
  fileNameOf: (format: ExportFormat) => string;
  title: string | null;
}

export interface StoredExport {
  taskId: number;
  format: ExportFormat;
  saveAs: string | null;
  at: number;
}

export const pollMs = 1200;
export const runLimitMs = 900000;
export const resultKeepMs = 600000;
const troublesTolerated = 3;

export const tooLongText = "Файл готовится слишком долго";
export const notBuiltText = "Сервер не собрал файл";
export const unnamedText = "Сервер не назвал файл";
export const notFetchedText = "Файл собран, но не скачался";

export const datasetFileNames: Record<ExportFormat, string> = {
  xlsx: "profiles.xlsx",
  csv: "contacts.csv",
  jsonl: "profiles.jsonl",
};
export const placesFileName = "places.xlsx";

export const exportKey = (scope: ExportScope, id: number) => `${scope}.${id}`;
export const storageKey = (key: string) => `arkvel.export.${key}`;

// ---------------------------------------------------------------------------
// The shared store

const idle: ExportPhase = { kind: "idle" };
const phases = new Map<string, ExportPhase>();
const running = new Set<string>();
const listeners = new Map<string, Set<() => void>>();
const expiry = new Map<string, ReturnType<typeof setTimeout>>();

export function phaseOf(key: string): ExportPhase {
  return phases.get(key) ?? idle;
}

export function subscribe(key: string, listener: () => void): () => void {
  const set = listeners.get(key) ?? new Set();
  set.add(listener);
  listeners.set(key, set);
  return () => {
    set.delete(listener);
    if (set.size === 0) listeners.delete(key);
  };
}

function setPhase(key: string, phase: ExportPhase): void {
  clearTimeout(expiry.get(key));
  expiry.delete(key);
  phases.set(key, phase);
  // A result is news for ten minutes, then the screens fall back to idle.
  if (phase.kind === "done" || phase.kind === "error") {
    expiry.set(
      key,
      setTimeout(() => {
        if (phases.get(key) === phase) setPhase(key, idle);
      }, resultKeepMs),
    );
  }
  listeners.get(key)?.forEach((listener) => listener());
}

export function resetExport(key: string): void {
  if (!running.has(key)) setPhase(key, idle);
}

// For tests: forget every run.
export function clearExportStore(): void {
  expiry.forEach((timer) => clearTimeout(timer));
  expiry.clear();
  phases.clear();
  running.clear();
}

// ---------------------------------------------------------------------------
// The remembered task of this tab

function tabStorage(): Storage | null {
  try {
    return typeof sessionStorage === "undefined" ? null : sessionStorage;
  } catch {
    return null;
  }
}

const isFormat = (value: unknown): value is ExportFormat => value === "xlsx" || value === "csv" || value === "jsonl";

// A stored entry counts only with a numeric task id and moment.
export function parseStoredExport(text: string | null): StoredExport | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== "object" || value === null) return null;
  const entry = value as Record<string, unknown>;
  if (typeof entry.taskId !== "number" || typeof entry.at !== "number") return null;
  return {
    taskId: entry.taskId,
    format: isFormat(entry.format) ? entry.format : "xlsx",
    saveAs: typeof entry.saveAs === "string" ? entry.saveAs : null,
    at: entry.at,
  };
}

function remember(key: string, entry: StoredExport): void {
  try {
    tabStorage()?.setItem(storageKey(key), JSON.stringify(entry));
  } catch {
    // Without storage a reload simply loses the run.
  }
}

function forget(key: string): void {
  try {
    tabStorage()?.removeItem(storageKey(key));
  } catch {
    // Nothing stored, nothing to remove.
  }
}

// ---------------------------------------------------------------------------
// Reading a finished task

// "profiles.xlsx" → "xlsx"; a leading dot does not start an extension.
export function extensionOf(fileName: string): string | null {
  const dot = fileName.lastIndexOf(".");
  return dot > 0 ? fileName.slice(dot + 1) : null;
}

export function fileToFetch(task: Pick<ExportTask, "files">, expected: string): string {
  const files = Array.isArray(task.files) ? task.files : [];
  if (files.includes(expected)) return expected;
  return files[0] || expected || "export";
}

const numeric = (value: unknown): number | null => {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : null;
};

export function rowsOf(rowCounts: ExportTask["row_counts"] | null | undefined, fileName: string): number | null {
  const counts: Record<string, unknown> = rowCounts ?? {};
  const ext = extensionOf(fileName);
  if (ext === null) return null;
  return numeric(counts[ext]) ?? numeric(counts[fileName.slice(0, fileName.lastIndexOf("."))]);
}

export function isTruncated(rowCounts: ExportTask["row_counts"] | null | undefined, format: ExportFormat): boolean {
  const cut = numeric(rowCounts?.xlsx_truncated_sheets);
  return format === "xlsx" && cut !== null && cut > 0;
}

// The name the file is saved under in a browser, short enough for any file
// system; inside the shell the saved path tells.
export function savedName(title: string | null, fetched: string): string {
  const ext = extensionOf(fetched);
  return browserFileName(title && ext ? `${title}.${ext}` : fetched);
}

// The format a retry asks for: CSV again after a failed CSV, else Excel.
export const retryFormat = (phase: ExportPhase): ExportFormat => (phase.kind !== "idle" && phase.format === "csv" ? "csv" : "xlsx");

const finishedStates = new Set(["terminal_error", "cancelled", "failed"]);

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// ---------------------------------------------------------------------------
// Running

async function followTask(key: string, spec: ExportSpec, entry: StoredExport): Promise<void> {
  const { taskId, format, saveAs, at } = entry;
  setPhase(key, { kind: "working", format });
  try {
    let troubles = 0;
    let task: ExportTask;
    for (;;) {
      await sleep(pollMs);
      try {
        task = await getExport(taskId);
        troubles = 0;
      } catch (failure) {
        if (!isServerTrouble(failure) || ++troubles > troublesTolerated) throw failure;
        if (Date.now() - at > runLimitMs) throw new HumanError(tooLongText);
        continue;
      }
      if (task.state === "complete") break;
      if (finishedStates.has(task.state)) throw new HumanError(notBuiltText);
      if (Date.now() - at > runLimitMs) throw new HumanError(tooLongText);
    }
    const fetched = fileToFetch(task, spec.fileNameOf(format));
    if (!task.export_id) throw new HumanError(unnamedText);
    let path: string | null = null;
    if (isNativeShell() || !demoActive()) {
      try {
        path = await downloadExportFile(task.export_id, fetched, saveAs);
      } catch (failure) {
        throw new HumanError(errorText(failure, notFetchedText));
      }
    }
    setPhase(key, {
      kind: "done",
      fileName: savedName(saveAs, fetched),
      path,
      rows: rowsOf(task.row_counts, fetched),
      truncated: isTruncated(task.row_counts, format),
      format,
      at: Date.now(),
    });
  } catch (failure) {
    setPhase(key, { kind: "error", message: errorText(failure), format, at: Date.now() });
  } finally {
    running.delete(key);
    forget(key);
  }
}

// Starts an export unless this record's export already runs.
export async function startExport(spec: ExportSpec, format: ExportFormat = "xlsx"): Promise<void> {
  const key = exportKey(spec.scope, spec.id);
  if (running.has(key)) return;
  running.add(key);
  setPhase(key, { kind: "working", format });
  let accepted: TaskAccepted;
  try {
    accepted = await spec.create(format);
  } catch (failure) {
    running.delete(key);
    setPhase(key, { kind: "error", message: errorText(failure), format, at: Date.now() });
    return;
  }
  const entry: StoredExport = { taskId: Number(accepted.task_id), format, saveAs: spec.title, at: Date.now() };
  remember(key, entry);
  await followTask(key, spec, entry);
}

// A screen showing the record picks up a run this tab started before a reload.
export async function resumeExport(spec: ExportSpec): Promise<void> {
  const key = exportKey(spec.scope, spec.id);
  if (running.has(key)) return;
  const stored = tabStorage()?.getItem(storageKey(key)) ?? null;
  if (stored === null) return;
  const entry = parseStoredExport(stored);
  if (!entry || Date.now() - entry.at >= runLimitMs) {
    forget(key);
    return;
  }
  running.add(key);
  await followTask(key, spec, entry);
}
