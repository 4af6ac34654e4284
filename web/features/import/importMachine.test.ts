import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/apiError";
import type { ImportRun } from "../../lib/records";
import {
  activeStepNumber,
  canApplyFromHistory,
  confirmApplyText,
  defaultSource,
  foldHistory,
  historyStatus,
  importReducer,
  readStageAnswer,
  runApply,
  runCheck,
  stageRejection,
  type ImportAction,
  type ImportDeps,
  type ImportStep,
} from "./importMachine";
import { errorText } from "../../lib/apiError";

const run = (patch: Partial<ImportRun>): ImportRun => ({
  id: 900,
  mode: "dry_run",
  parent_run_id: null,
  state: "complete",
  file_name: "clients.csv",
  new_count: 128,
  updated_count: 14,
  duplicate_count: 6,
  conflict_count: 2,
  quarantined_count: 3,
  decision_fingerprint: "f".repeat(64),
  created_at: "2026-12-16T10:00:00Z",
  completed_at: "2026-12-16T10:01:00Z",
  ...patch,
});
const file = { path: "/home/a/clients.DB", fileName: "clients.DB" };

const play = (actions: ImportAction[], from: ImportStep = { kind: "idle" }) => actions.reduce(importReducer, from);

describe("the step machine", () => {
  it.each([
    ["clients.DB", "leadgen_registry"],
    ["old.Sqlite", "leadgen_registry"],
    ["clients.csv", "client_file"],
    ["db", "client_file"],
    ["x.db.xlsx", "client_file"],
  ])("%s preselects %s", (name, source) => {
    expect(defaultSource(name)).toBe(source);
  });

  it.each([
    ["a failed pick retries from idle", [{ type: "failed", failure: "Окно закрылось" }], "idle"],
    [
      "a failed upload retries the same file",
      [{ type: "picked", file }, { type: "check" }, { type: "failed", failure: new ApiError(0, "x", "offline") }],
      "picked",
    ],
    [
      "a failed poll after the dry run only polls again",
      [{ type: "picked", file }, { type: "check" }, { type: "checkStarted", runId: 5 }, { type: "failed", failure: new ApiError(503, "") }],
      "checking",
    ],
    [
      "a check that ends quarantined checks the same file again",
      [
        { type: "picked", file },
        { type: "check" },
        { type: "checkStarted", runId: 5 },
        { type: "checked", run: run({ state: "quarantined" }) },
      ],
      "picked",
    ],
    [
      "a refused apply goes back to the preview",
      [
        { type: "apply", run: run({}) },
        { type: "failed", failure: new ApiError(409, "") },
      ],
      "preview",
    ],
    [
      "a lost apply answer stays in applying, unsure",
      [
        { type: "apply", run: run({}) },
        { type: "failed", failure: new ApiError(0, "timed out", "timeout") },
      ],
      "applying",
    ],
    [
      "a failed poll of a known apply polls again",
      [
        { type: "apply", run: run({}) },
        { type: "applyStarted", runId: 7 },
        { type: "failed", failure: new ApiError(404, "") },
      ],
      "applying",
    ],
    [
      "an apply that ends failed goes back to the preview",
      [
        { type: "apply", run: run({}) },
        { type: "applyStarted", runId: 7 },
        { type: "applied", run: run({ state: "failed" }) },
      ],
      "preview",
    ],
  ] as [string, ImportAction[], ImportStep["kind"]][])("%s", (_, actions, retryKind) => {
    const failed = play(actions);
    expect(failed.kind).toBe("error");
    expect(importReducer(failed, { type: "retry" }).kind).toBe(retryKind);
  });

  it("walks the happy path and numbers the steps", () => {
    const steps: ImportStep[] = [];
    let step: ImportStep = { kind: "idle" };
    for (const action of [
      { type: "picked", file },
      { type: "check" },
      { type: "staged" },
      { type: "checkStarted", runId: 900 },
      { type: "checked", run: run({}) },
      { type: "apply", run: run({}) },
      { type: "applyStarted", runId: 901 },
      { type: "applied", run: run({ id: 901, mode: "apply" }) },
    ] as ImportAction[]) {
      step = importReducer(step, action);
      steps.push(step);
    }
    expect(steps.map((s) => [s.kind, activeStepNumber(s)])).toEqual([
      ["picked", 1],
      ["checking", 2],
      ["checking", 2],
      ["checking", 2],
      ["preview", 3],
      ["applying", 3],
      ["applying", 3],
      ["done", 4],
    ]);
    expect(steps[4]).toMatchObject({ file });
    expect(steps[5]).toMatchObject({ file });
  });

  it("applies a history run without the file in preview", () => {
    const preview = play([{ type: "picked", file }, { type: "check" }, { type: "checked", run: run({ id: 1 }) }]);
    expect(importReducer(preview, { type: "apply", run: run({ id: 2 }) })).toMatchObject({ kind: "applying", file: null });
  });

  it.each([
    [run({}), "Добавится 128, обновится 14. Расхождения и строки с ошибками (5) не попадут."],
    [run({ conflict_count: 0, quarantined_count: 0 }), "Добавится 128, обновится 14."],
  ])("confirmation %#", (r, text) => {
    expect(confirmApplyText(r)).toBe(text);
  });
});

describe("the upload's answer", () => {
  it.each([
    [{ status: 200, body: '{"staging_object_id":"s1","file_hash":"h1","file_name":"a.csv"}' }, null],
    [{ status: 413, body: '{"detail":"Файл больше 200 МБ — разбейте его на части"}' }, "Файл больше 200 МБ — разбейте его на части"],
    [{ status: 400, body: '{"error":{"code":"bad_file","message":"Не тот формат"}}' }, "Не тот формат"],
    [{ status: 502, body: "<html><body>Bad Gateway</body></html>" }, "Сервер ответил ошибкой"],
    [{ status: 200, body: "<html>ok</html>" }, "Сервер ответил непонятно — попробуйте ещё раз"],
    [{ status: 200, body: '{"staging_object_id":"s1"}' }, "Сервер ответил непонятно — попробуйте ещё раз"],
    [null, "Файл не передался на сервер"],
    [{ status: "200", body: "{}" }, "Файл не передался на сервер"],
  ])("%j", (answer, failure) => {
    if (failure === null) {
      expect(readStageAnswer(answer, "a.csv")).toEqual({ staging_object_id: "s1", file_hash: "h1", file_name: "a.csv" });
    } else {
      expect(() => readStageAnswer(answer, "a.csv")).toThrow(failure);
    }
  });

  it.each([
    ["operation timed out after 3600000 ms", "Сервер отвечает медленно"],
    ["connect failed: Connection refused", "Нет связи с сервером"],
    ["Файл для импорта нужно выбрать в окне выбора файла", "Файл для импорта нужно выбрать в окне выбора файла"],
  ])("a shell refusal %j reads %j", (text, shown) => {
    expect(errorText(stageRejection(text))).toBe(shown);
  });
});

describe("the work behind the steps", () => {
  let log: string[];
  let runs: (ImportRun | ApiError)[];
  let listed: ImportRun[];
  let step: ImportStep;
  let alive: boolean;
  let applyAnswer: () => Promise<{ import_run_id: number }>;

  const deps = (): ImportDeps => ({
    stage: async () => {
      log.push("stage");
      return { status: 200, body: '{"staging_object_id":"s1","file_hash":"h1"}' };
    },
    dryRun: async (request) => {
      log.push(`dry-run ${request.source_code}`);
      return { import_run_id: 900 };
    },
    apply: async (id) => {
      log.push(`apply ${id}`);
      return applyAnswer();
    },
    getRun: async (id) => {
      log.push(`get ${id}`);
      const next = runs.length > 1 ? runs.shift() : runs[0];
      if (next === undefined) throw new Error("the test gave no run");
      if (next instanceof ApiError) throw next;
      return next;
    },
    listRuns: async () => {
      log.push("list");
      return listed;
    },
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    now: () => Date.now(),
    alive: () => alive,
    dispatch: (action) => {
      step = importReducer(step, action);
    },
    runsChanged: () => {},
  });

  beforeEach(() => {
    vi.useFakeTimers();
    log = [];
    runs = [];
    listed = [];
    alive = true;
    applyAnswer = async () => ({ import_run_id: 950 });
  });
  afterEach(() => vi.useRealTimers());

  const checking = () => {
    step = play([{ type: "picked", file }, { type: "check" }]);
    return step as Extract<ImportStep, { kind: "checking" }>;
  };

  it.each([
    ["three 503 in a row are waited out", [new ApiError(503, ""), new ApiError(503, ""), new ApiError(503, ""), run({})], "preview", 4],
    [
      "the fourth 503 in a row ends it",
      [new ApiError(503, ""), new ApiError(503, ""), new ApiError(503, ""), new ApiError(503, ""), run({})],
      "error",
      4,
    ],
    ["a 404 ends it at once", [new ApiError(404, ""), run({})], "error", 1],
  ])("%s", async (_, script, kind, gets) => {
    runs = [run({ state: "running" }), ...script].slice(1);
    const work = runCheck(checking(), deps());
    await vi.advanceTimersByTimeAsync(1500 * 8);
    await work;
    expect(step.kind).toBe(kind);
    expect(log.filter((l) => l.startsWith("get"))).toHaveLength(gets);
    expect(log.slice(0, 2)).toEqual(["stage", "dry-run leadgen_registry"]);
  });

  it("gives up after thirty minutes and stops silently when the page goes", async () => {
    runs = [run({ state: "running" })];
    const work = runCheck(checking(), deps());
    await vi.advanceTimersByTimeAsync(30 * 60 * 1000 + 3000);
    await work;
    expect(step).toMatchObject({ kind: "error", message: "Сервер разбирает файл слишком долго" });

    const again = runCheck(checking(), deps());
    await vi.advanceTimersByTimeAsync(1500);
    alive = false;
    await vi.advanceTimersByTimeAsync(15000);
    await again;
    expect(step.kind).toBe("checking");
  });

  it("a retry after a lost apply answer follows the run the server made, never posting twice", async () => {
    step = play([{ type: "apply", run: run({ id: 900 }) }]);
    applyAnswer = () => Promise.reject(new ApiError(0, "operation timed out", "timeout"));
    await runApply(step as Extract<ImportStep, { kind: "applying" }>, deps());
    expect(step).toMatchObject({ kind: "error", message: "Сервер отвечает медленно" });

    step = importReducer(step, { type: "retry" });
    listed = [run({ id: 951, mode: "apply", parent_run_id: 900, state: "running" }), run({ id: 900 })];
    runs = [run({ id: 951, mode: "apply", parent_run_id: 900 })];
    const retried = runApply(step as Extract<ImportStep, { kind: "applying" }>, deps());
    await vi.advanceTimersByTimeAsync(1500);
    await retried;
    expect(log).toEqual(["apply 900", "list", "get 951"]);
    expect(step.kind).toBe("done");
  });

  it("a retry after a lost answer that never arrived sends the apply", async () => {
    step = importReducer(play([{ type: "apply", run: run({ id: 900 }) }]), { type: "failed", failure: new ApiError(0, "x", "offline") });
    step = importReducer(step, { type: "retry" });
    runs = [run({ id: 950, mode: "apply", parent_run_id: 900 })];
    const retried = runApply(step as Extract<ImportStep, { kind: "applying" }>, deps());
    await vi.advanceTimersByTimeAsync(1500);
    await retried;
    expect(log).toEqual(["list", "apply 900", "get 950"]);
  });

  it("refuses to apply a check without its fingerprint", async () => {
    step = play([{ type: "apply", run: run({ decision_fingerprint: null }) }]);
    await runApply(step as Extract<ImportStep, { kind: "applying" }>, deps());
    expect(step).toMatchObject({ kind: "error", message: "Проверьте файл заново" });
    expect(log).toEqual([]);
  });
});

describe("history", () => {
  const history = [
    run({ id: 12, mode: "apply", parent_run_id: 10, state: "running" }),
    run({ id: 11, mode: "apply", parent_run_id: 10, state: "failed" }),
    run({ id: 10 }),
    run({ id: 9 }),
    run({ id: 8, state: "quarantined", decision_fingerprint: null }),
    run({ id: 7, mode: "apply", parent_run_id: 3 }),
  ];

  it("folds each check with its newest apply and reads the outcome", () => {
    const rows = foldHistory(history);
    expect(rows.map((r) => [r.run.id, r.effective.id, historyStatus(r).label, canApplyFromHistory(r)])).toEqual([
      [10, 12, "Применяется", false],
      [9, 9, "Не применён", true],
      [8, 8, "С ошибками", false],
      [7, 7, "Применён", false],
    ]);
  });
});
