import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installDemoServer, type ApiCall } from "../../../lib/apiClient";
import { ApiError } from "../../../lib/apiError";
import type { ExportFormat, ExportTask } from "../../../lib/records";
import {
  clearExportStore,
  datasetFileNames,
  exportKey,
  fileToFetch,
  parseStoredExport,
  phaseOf,
  resultKeepMs,
  resumeExport,
  retryFormat,
  rowsOf,
  startExport,
  storageKey,
  type ExportSpec,
} from "./exportRunner";
import { exportNoticeText } from "./ExportNotice";
import { placesExportName } from "./useExport";

// The server is a script of answers to GET /exports/{id}; anything else fails.
let polls: (ExportTask | ApiError)[] = [];
let calls: ApiCall[] = [];

const running = (): ExportTask => ({ task_id: 7, state: "running", export_id: null, files: [], row_counts: {}, error_code: null });
const complete = (format: ExportFormat, rowCounts: Record<string, number> = { [format]: 412 }): ExportTask => ({
  task_id: 7,
  state: "complete",
  export_id: "exp-1",
  files: [datasetFileNames[format]],
  row_counts: rowCounts,
  error_code: null,
});
const unavailable = () => new ApiError(503, "Service Unavailable");

const spec = (create: ExportSpec["create"] = () => Promise.resolve({ accepted: true, task_id: 7, state: "queued" })): ExportSpec => ({
  scope: "datasets",
  id: 301,
  create,
  fileNameOf: (format) => datasetFileNames[format],
  title: "Стоматологии · 16 декабря",
});
const key = exportKey("datasets", 301);

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-12-16T12:00:00Z") });
  polls = [];
  calls = [];
  sessionStorage.clear();
  clearExportStore();
  installDemoServer({
    active: () => true,
    answer: (call) => {
      calls.push(call);
      const next = polls.length > 1 ? polls.shift() : polls[0];
      if (!next) return Promise.reject(new ApiError(500, "no script"));
      return next instanceof ApiError ? Promise.reject(next) : Promise.resolve(next);
    },
  });
});

afterEach(() => {
  installDemoServer(null);
  vi.useRealTimers();
});

// Lets the runner take `rounds` polling turns.
const advancePolls = (rounds: number) => vi.advanceTimersByTimeAsync(1200 * rounds);

describe("polling a task", () => {
  it.each([
    ["three server troubles in a row are survived", [unavailable(), unavailable(), unavailable(), complete("csv")], "done", 4],
    ["the fourth trouble in a row ends the run", [unavailable(), unavailable(), unavailable(), unavailable(), complete("csv")], "error", 4],
    [
      "a success resets the count",
      [unavailable(), unavailable(), unavailable(), running(), unavailable(), unavailable(), unavailable(), complete("csv")],
      "done",
      8,
    ],
    ["a missing task ends at once", [new ApiError(404, "Export task not found"), complete("csv")], "error", 1],
    ["a failed task ends at once", [running(), { ...running(), state: "terminal_error" }, running()], "error", 2],
  ])("%s", async (_, script, ending, asked) => {
    polls = [...script];
    const run = startExport(spec(), "csv");
    await advancePolls(script.length + 2);
    await run;
    expect(phaseOf(key).kind).toBe(ending);
    expect(calls).toHaveLength(asked);
  });

  it("names the error of the fourth trouble, a failed task and a missing name", async () => {
    polls = [unavailable()];
    const first = startExport(spec(), "csv");
    await advancePolls(5);
    await first;
    expect(phaseOf(key)).toMatchObject({ kind: "error", message: "Сервер ответил ошибкой", format: "csv" });

    polls = [{ ...running(), state: "cancelled" }];
    const second = startExport(spec(), "xlsx");
    await advancePolls(2);
    await second;
    expect(phaseOf(key)).toMatchObject({ kind: "error", message: "Сервер не собрал файл" });

    polls = [{ ...complete("xlsx"), export_id: null }];
    const third = startExport(spec(), "xlsx");
    await advancePolls(2);
    await third;
    expect(phaseOf(key)).toMatchObject({ kind: "error", message: "Сервер не назвал файл" });
  });

  it("gives up after fifteen minutes of waiting", async () => {
    polls = [running()];
    const run = startExport(spec(), "xlsx");
    await vi.advanceTimersByTimeAsync(900000 + 2400);
    await run;
    expect(phaseOf(key)).toMatchObject({ kind: "error", message: "Файл готовится слишком долго" });
  });

  it("keeps the entry while it runs, drops it at the end, and finishes under the title", async () => {
    polls = [running(), complete("csv")];
    const run = startExport(spec(), "csv");
    await vi.advanceTimersByTimeAsync(0);
    expect(phaseOf(key)).toEqual({ kind: "working", format: "csv" });
    expect(parseStoredExport(sessionStorage.getItem(storageKey(key)))).toEqual({
      taskId: 7,
      format: "csv",
      saveAs: "Стоматологии · 16 декабря",
      at: Date.now(),
    });
    await advancePolls(3);
    await run;
    expect(phaseOf(key)).toMatchObject({
      kind: "done",
      fileName: "Стоматологии · 16 декабря.csv",
      path: null,
      rows: 412,
      truncated: false,
    });
    expect(sessionStorage.getItem(storageKey(key))).toBeNull();
    expect(exportNoticeText(phaseOf(key), false)).toBe("Файл готов: Стоматологии · 16 декабря.csv · 412 строк");
  });

  it("runs once per record and reads a result as idle after ten minutes", async () => {
    let created = 0;
    const counting = spec(() => {
      created++;
      return Promise.resolve({ accepted: true, task_id: 7, state: "queued" });
    });
    polls = [complete("xlsx", { xlsx: 3, xlsx_truncated_sheets: 1 })];
    const run = startExport(counting, "xlsx");
    void startExport(counting, "csv");
    await advancePolls(2);
    await run;
    expect(created).toBe(1);
    expect(phaseOf(key)).toMatchObject({ kind: "done", truncated: true, rows: 3 });
    expect(exportNoticeText(phaseOf(key), false)).toBe(
      "Файл готов: Стоматологии · 16 декабря.xlsx · 3 строки · Excel вместил не всё — полный список в CSV",
    );
    await vi.advanceTimersByTimeAsync(resultKeepMs);
    expect(phaseOf(key).kind).toBe("idle");
  });

  it("reports a refused creation and stores nothing", async () => {
    const run = startExport(
      spec(() => Promise.reject(new ApiError(0, "offline", "offline"))),
      "csv",
    );
    await run;
    expect(phaseOf(key)).toMatchObject({ kind: "error", message: "Нет связи с сервером", format: "csv" });
    expect(retryFormat(phaseOf(key))).toBe("csv");
    expect(sessionStorage.getItem(storageKey(key))).toBeNull();
  });
});

describe("inside the shell", () => {
  afterEach(() => {
    delete window.__ARKVEL__;
  });

  it.each([
    [
      { value: "/home/anna/Downloads/Стоматологии · 16 декабря.csv" },
      "done",
      "Сохранено: ~/Downloads/Стоматологии · 16 декабря.csv · 412 строк",
    ],
    [{ error: "Не удалось сохранить файл в «Загрузки»" }, "error", "Не выгрузилось: Не удалось сохранить файл в «Загрузки»"],
    [{ error: {} }, "error", "Не выгрузилось: Файл собран, но не скачался"],
    // A save that says nothing of where the file went did not happen.
    [{ value: "" }, "error", "Не выгрузилось: Файл собран, но не скачался"],
  ])("the shell saves the file under the title: %j", async (answer, ending, text) => {
    const invoked: [string, unknown][] = [];
    window.__ARKVEL__ = {
      invoke: (cmd, args) => {
        invoked.push([cmd, args]);
        return "value" in answer ? Promise.resolve(answer.value) : Promise.reject(answer.error);
      },
    };
    polls = [complete("csv")];
    const run = startExport(spec(), "csv");
    await advancePolls(1);
    await run;
    expect(invoked).toEqual([["export_download", { exportId: "exp-1", fileName: "contacts.csv", saveAs: "Стоматологии · 16 декабря" }]]);
    expect(phaseOf(key).kind).toBe(ending);
    expect(exportNoticeText(phaseOf(key), true)).toBe(text);
  });
});

describe("resuming after a reload", () => {
  const store = (entry: unknown) => sessionStorage.setItem(storageKey(key), JSON.stringify(entry));

  it("resumes an entry younger than fifteen minutes with its task, format and title", async () => {
    store({ taskId: 9, format: "csv", saveAs: "Школы", at: Date.now() - 899000 });
    polls = [complete("csv")];
    const run = resumeExport(spec());
    await advancePolls(1);
    await run;
    expect(calls.map((c) => c.path)).toEqual(["/exports/9"]);
    expect(phaseOf(key)).toMatchObject({ kind: "done", fileName: "Школы.csv", format: "csv" });
  });

  it.each([
    ["an older entry", { taskId: 9, format: "csv", saveAs: null }, -900000],
    ["an entry without a numeric task", { taskId: "9", format: "csv" }, 0],
    ["an entry without a moment", { taskId: 9 }, null],
  ])("drops %s silently", async (_, entry, age) => {
    store(age === null ? entry : { ...entry, at: Date.now() + age });
    await resumeExport(spec());
    expect(calls).toEqual([]);
    expect(phaseOf(key).kind).toBe("idle");
    expect(sessionStorage.getItem(storageKey(key))).toBeNull();
  });

  it("reads a missing format as Excel and a non-text title as none", () => {
    expect(parseStoredExport(JSON.stringify({ taskId: 1, at: 2, saveAs: 5 }))).toEqual({
      taskId: 1,
      format: "xlsx",
      saveAs: null,
      at: 2,
    });
  });
});

describe("reading the finished task", () => {
  it.each([
    [["contacts.csv", "profiles.xlsx"], "profiles.xlsx", "profiles.xlsx"],
    [["contacts.csv"], "profiles.xlsx", "contacts.csv"],
    [[], "profiles.xlsx", "profiles.xlsx"],
    [[], "", "export"],
  ])("files %j, expected %s: fetches %s", (files, expected, fetched) => {
    expect(fileToFetch({ files }, expected)).toBe(fetched);
  });

  it.each([
    [{ csv: 5 }, "contacts.csv", 5],
    [{ contacts: 6 }, "contacts.csv", 6],
    [{ export: 6 }, "export", null],
    [{ xlsx: "12" }, "a.xlsx", 12],
    [{}, "a.xlsx", null],
  ])("rows of %j for %s: %s", (counts, file, rows) => {
    expect(rowsOf(counts, file)).toBe(rows);
  });

  it("names a places export by type, city and today's date", () => {
    expect(placesExportName({ business_type_label: "Школы", city_name: "Москва" }, new Date(2026, 2, 5))).toBe(
      "Гео сбор — Школы — Москва — 05.03.2026",
    );
  });
});
