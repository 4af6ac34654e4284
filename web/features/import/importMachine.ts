import { ApiError, errorText, HumanError, humanMessage, isServerTrouble } from "../../lib/apiError";
import type { ImportRun } from "../../lib/records";

// The load in progress, as a pure state machine, and the work behind each
// step, with every outside call passed in.

export interface ImportFile {
  path: string;
  fileName: string;
}

export type SourceCode = "client_file" | "with_osint" | "without_osint" | "leadgen_registry";

export const sourceLabels: Record<SourceCode, string> = {
  client_file: "Клиентский файл",
  with_osint: "С OSINT",
  without_osint: "Без OSINT",
  leadgen_registry: "Старый реестр",
};

export const defaultSource = (fileName: string): SourceCode => (/\.(sqlite|db)$/i.test(fileName) ? "leadgen_registry" : "client_file");

export type ImportStep =
  | { kind: "idle" }
  | { kind: "picked"; file: ImportFile; source: SourceCode }
  | { kind: "checking"; file: ImportFile; source: SourceCode; phase: "upload" | "check"; runId: number | null }
  | { kind: "preview"; file: ImportFile | null; run: ImportRun }
  // `unsure`: an apply was sent but its answer was lost, so the server may hold the run already.
  | { kind: "applying"; file: ImportFile | null; run: ImportRun; applyRunId: number | null; unsure: boolean }
  | { kind: "done"; run: ImportRun }
  | { kind: "error"; message: string; retry: ImportStep };

export type ImportAction =
  | { type: "picked"; file: ImportFile }
  | { type: "source"; source: SourceCode }
  | { type: "check" }
  | { type: "staged" }
  | { type: "checkStarted"; runId: number }
  | { type: "checked"; run: ImportRun }
  | { type: "apply"; run: ImportRun }
  | { type: "applyStarted"; runId: number }
  | { type: "applied"; run: ImportRun }
  | { type: "failed"; failure: unknown }
  | { type: "retry" }
  | { type: "reset" };

export const notParsedText = "Сервер не смог разобрать файл";
export const notAppliedText = "Применить не удалось";
export const checkAgainText = "Проверьте файл заново";
export const tooLongText = "Сервер разбирает файл слишком долго";
export const notSentText = "Файл не передался на сервер";
export const unclearText = "Сервер ответил непонятно — попробуйте ещё раз";

// A call whose answer never came may still have reached the server.
const answerLost = (failure: unknown) => failure instanceof ApiError && failure.offline && !failure.cancelled;

// Where "Повторить" leads after a failure in `step`.
function retryStep(step: ImportStep, failure: unknown): ImportStep {
  switch (step.kind) {
    case "checking":
      return step.runId !== null ? { ...step, phase: "check" } : { kind: "picked", file: step.file, source: step.source };
    case "applying":
      if (step.applyRunId !== null || step.unsure) return step;
      return answerLost(failure) ? { ...step, unsure: true } : { kind: "preview", file: step.file, run: step.run };
    case "error":
      return step.retry;
    default:
      return { kind: "idle" };
  }
}

export function importReducer(step: ImportStep, action: ImportAction): ImportStep {
  switch (action.type) {
    case "picked":
      return { kind: "picked", file: action.file, source: defaultSource(action.file.fileName) };
    case "source":
      return step.kind === "picked" ? { ...step, source: action.source } : step;
    case "check":
      return step.kind === "picked" ? { kind: "checking", file: step.file, source: step.source, phase: "upload", runId: null } : step;
    case "staged":
      return step.kind === "checking" ? { ...step, phase: "check" } : step;
    case "checkStarted":
      return step.kind === "checking" ? { ...step, phase: "check", runId: action.runId } : step;
    case "checked":
      if (step.kind !== "checking") return step;
      return action.run.state === "complete"
        ? { kind: "preview", file: step.file, run: action.run }
        : { kind: "error", message: notParsedText, retry: { kind: "picked", file: step.file, source: step.source } };
    case "apply": {
      const inPreview = step.kind === "preview" && step.run.id === action.run.id;
      return { kind: "applying", file: inPreview ? step.file : null, run: action.run, applyRunId: null, unsure: false };
    }
    case "applyStarted":
      return step.kind === "applying" ? { ...step, applyRunId: action.runId, unsure: false } : step;
    case "applied":
      if (step.kind !== "applying") return step;
      return action.run.state === "complete"
        ? { kind: "done", run: action.run }
        : { kind: "error", message: notAppliedText, retry: { kind: "preview", file: step.file, run: step.run } };
    case "failed":
      return { kind: "error", message: errorText(action.failure), retry: retryStep(step, action.failure) };
    case "retry":
      return step.kind === "error" ? step.retry : step;
    case "reset":
      return { kind: "idle" };
  }
}

// Which of the three steps is active: 1 file, 2 check, 3 apply, 4 all done.
export function activeStepNumber(step: ImportStep): number {
  switch (step.kind) {
    case "idle":
    case "picked":
      return 1;
    case "checking":
      return 2;
    case "preview":
    case "applying":
      return 3;
    case "done":
      return 4;
    case "error":
      return activeStepNumber(step.retry);
  }
}

export function confirmApplyText(run: Pick<ImportRun, "new_count" | "updated_count" | "conflict_count" | "quarantined_count">): string {
  const left = run.conflict_count + run.quarantined_count;
  const base = `Добавится ${run.new_count}, обновится ${run.updated_count}.`;
  return left > 0 ? `${base} Расхождения и строки с ошибками (${left}) не попадут.` : base;
}

// ---------------------------------------------------------------------------
// The upload's answer

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

const hasCyrillic = (text: string) => /[А-Яа-яЁё]/.test(text);

// The shell refuses with its own Russian sentence, or with the request
// proxy's English transport text, which reads like any lost request.
export function stageRejection(failure: unknown): Error {
  if (failure instanceof Error) return failure;
  const text = typeof failure === "string" ? failure.trim() : "";
  if (text !== "" && hasCyrillic(text)) return new HumanError(text);
  return new ApiError(0, text, text.includes("timed out") ? "timeout" : "offline");
}

export interface Staged {
  staging_object_id: string;
  file_hash: string;
  file_name: string;
}

// Reads the server's answer to the upload. An error body that is not JSON
// (a proxy's page) gives the sentence for its status; a JSON one its own text.
export function readStageAnswer(answer: unknown, fileName: string): Staged {
  if (!isRecord(answer) || typeof answer.status !== "number") throw new HumanError(notSentText);
  const body = typeof answer.body === "string" ? answer.body : "";
  let parsed: unknown;
  try {
    parsed = body === "" ? undefined : JSON.parse(body);
  } catch {
    parsed = undefined;
  }
  if (answer.status >= 400) {
    if (!isRecord(parsed)) throw new HumanError(humanMessage(answer.status, "", null));
    const said = parsed.error ?? parsed.detail;
    if (typeof said === "string" && said.trim() !== "") throw new HumanError(said.trim());
    if (isRecord(said) && typeof said.message === "string" && said.message.trim() !== "") {
      throw new HumanError(said.message.trim());
    }
    throw new HumanError(humanMessage(answer.status, body, isRecord(said) && typeof said.code === "string" ? said.code : null));
  }
  if (
    !isRecord(parsed) ||
    typeof parsed.staging_object_id !== "string" ||
    parsed.staging_object_id === "" ||
    typeof parsed.file_hash !== "string" ||
    parsed.file_hash === ""
  ) {
    throw new HumanError(unclearText);
  }
  return {
    staging_object_id: parsed.staging_object_id,
    file_hash: parsed.file_hash,
    file_name: typeof parsed.file_name === "string" && parsed.file_name !== "" ? parsed.file_name : fileName,
  };
}

// ---------------------------------------------------------------------------
// The work behind the steps

export interface ImportDeps {
  stage: (file: ImportFile) => Promise<unknown>;
  dryRun: (request: Staged & { source_code: SourceCode }) => Promise<{ import_run_id: number }>;
  apply: (runId: number, fingerprint: string) => Promise<{ import_run_id: number }>;
  getRun: (id: number) => Promise<ImportRun>;
  listRuns: () => Promise<ImportRun[]>;
  sleep: (ms: number) => Promise<void>;
  now: () => number;
  // False once the page is gone: the work then stops without a word.
  alive: () => boolean;
  dispatch: (action: ImportAction) => void;
  // The history changed: a run started or ended.
  runsChanged: () => void;
}

export const pollMs = 1500;
export const pollLimitMs = 30 * 60 * 1000;
const troublesTolerated = 3;
const finished = new Set(["complete", "failed", "quarantined"]);

class Stopped extends Error {}

function check(deps: ImportDeps): void {
  if (!deps.alive()) throw new Stopped();
}

// Follows a run until it ends; three server troubles in a row are waited out.
export async function pollRun(id: number, deps: ImportDeps): Promise<ImportRun> {
  const started = deps.now();
  let troubles = 0;
  for (;;) {
    await deps.sleep(pollMs);
    check(deps);
    try {
      const run = await deps.getRun(id);
      check(deps);
      troubles = 0;
      if (finished.has(run.state)) return run;
    } catch (failure) {
      if (failure instanceof Stopped) throw failure;
      check(deps);
      if (!isServerTrouble(failure) || ++troubles > troublesTolerated) throw failure;
    }
    if (deps.now() - started > pollLimitMs) throw new HumanError(tooLongText);
  }
}

async function guarded(deps: ImportDeps, work: () => Promise<void>): Promise<void> {
  try {
    await work();
  } catch (failure) {
    if (failure instanceof Stopped || !deps.alive()) return;
    deps.dispatch({ type: "failed", failure });
  }
}

// Upload and dry run, or only polling when the dry run already exists.
export function runCheck(step: Extract<ImportStep, { kind: "checking" }>, deps: ImportDeps): Promise<void> {
  return guarded(deps, async () => {
    let runId = step.runId;
    if (runId === null) {
      let answer: unknown;
      try {
        answer = await deps.stage(step.file);
      } catch (failure) {
        throw stageRejection(failure);
      }
      check(deps);
      const staged = readStageAnswer(answer, step.file.fileName);
      deps.dispatch({ type: "staged" });
      const started = await deps.dryRun({ ...staged, source_code: step.source });
      check(deps);
      runId = started.import_run_id;
      deps.dispatch({ type: "checkStarted", runId });
      deps.runsChanged();
    }
    const run = await pollRun(runId, deps);
    deps.dispatch({ type: "checked", run });
    deps.runsChanged();
  });
}

// The newest apply run of a check, if the server holds one.
async function existingApply(checkRunId: number, deps: ImportDeps): Promise<number | null> {
  const runs = await deps.listRuns();
  const applies = runs.filter((r) => r.mode === "apply" && r.parent_run_id === checkRunId);
  return applies.length === 0 ? null : Math.max(...applies.map((r) => r.id));
}

// Sends the apply once; a retry after a lost answer first asks the server
// whether the apply arrived, and follows that run instead of sending again.
export function runApply(step: Extract<ImportStep, { kind: "applying" }>, deps: ImportDeps): Promise<void> {
  return guarded(deps, async () => {
    let runId = step.applyRunId;
    if (runId === null && step.unsure) {
      runId = await existingApply(step.run.id, deps);
      check(deps);
      if (runId !== null) deps.dispatch({ type: "applyStarted", runId });
    }
    if (runId === null) {
      if (!step.run.decision_fingerprint) throw new HumanError(checkAgainText);
      const started = await deps.apply(step.run.id, step.run.decision_fingerprint);
      check(deps);
      runId = started.import_run_id;
      deps.dispatch({ type: "applyStarted", runId });
      deps.runsChanged();
    }
    const run = await pollRun(runId, deps);
    deps.dispatch({ type: "applied", run });
    deps.runsChanged();
  });
}

// ---------------------------------------------------------------------------
// History

export interface HistoryRow {
  run: ImportRun;
  apply: ImportRun | null;
  effective: ImportRun;
}

// Each check run with its newest apply; an apply whose check is listed is not listed again.
export function foldHistory(runs: readonly ImportRun[]): HistoryRow[] {
  const checks = new Set(runs.filter((r) => r.mode !== "apply").map((r) => r.id));
  const latestApply = new Map<number, ImportRun>();
  for (const run of runs) {
    if (run.mode !== "apply" || run.parent_run_id === null || !checks.has(run.parent_run_id)) continue;
    const known = latestApply.get(run.parent_run_id);
    if (!known || run.id > known.id) latestApply.set(run.parent_run_id, run);
  }
  return runs
    .filter((r) => !(r.mode === "apply" && r.parent_run_id !== null && checks.has(r.parent_run_id)))
    .map((run) => {
      const apply = run.mode === "apply" ? null : (latestApply.get(run.id) ?? null);
      return { run, apply, effective: apply ?? run };
    });
}

export type HistoryStatus = { label: string; tone: "information" | "error" | "warning" | "success" | "faded"; live: boolean };

export function historyStatus(row: HistoryRow): HistoryStatus {
  const { effective } = row;
  if (effective.state === "queued" || effective.state === "running") {
    return { label: effective.mode === "apply" ? "Применяется" : "Проверяется", tone: "information", live: true };
  }
  if (effective.state === "failed") return { label: "Ошибка", tone: "error", live: false };
  if (effective.state === "quarantined") return { label: "С ошибками", tone: "warning", live: false };
  if (row.apply || row.run.mode === "apply") return { label: "Применён", tone: "success", live: false };
  return { label: "Не применён", tone: "faded", live: false };
}

export const canApplyFromHistory = (row: HistoryRow) =>
  row.run.mode !== "apply" && row.apply === null && row.run.state === "complete" && Boolean(row.run.decision_fingerprint);
