import { describe, expect, it } from "vitest";
import { ApiError } from "../../lib/apiError";
import type { SystemStatus } from "../../lib/records";
import { diskRow, memoryRow, saveConnection, statusLine, type SaveSteps } from "./connectionModel";

const status = (patch: Partial<SystemStatus>): SystemStatus => ({
  status: "ok",
  database_ready: true,
  checked_at: "2026-12-16T09:05:00Z",
  disk: { path: "/", total_bytes: 1000, free_bytes: 250, free_gb: 12.34, import_allowed: true, crawler_allowed: true },
  memory: { used_percent: 40 },
  ...patch,
});

describe("connection status", () => {
  it.each([
    [status({}), null, { tone: "success", live: true, text: /^На связи · проверено в \d\d:\d\d$/ }],
    [status({ status: "degraded" }), null, { tone: "warning", live: false, text: /^Есть ограничения · / }],
    [status({ database_ready: false }), null, { tone: "warning", live: false, text: /^База данных недоступна · / }],
    [undefined, new ApiError(0, "timeout", "timeout"), { tone: "warning", text: /^Сервер отвечает медленно$/ }],
    [undefined, new ApiError(0, "connect failed", "offline"), { tone: "error", text: /^Нет связи$/ }],
    [undefined, new ApiError(502, "Bad Gateway"), { tone: "error", text: /^Сервер ответил ошибкой$/ }],
  ])("%#", (data, error, expected) => {
    const line = statusLine(data, error);
    expect(line).toMatchObject({ ...expected, text: expect.stringMatching(expected.text) as unknown });
  });

  it("shows a placeholder before the first answer", () => {
    expect(statusLine(undefined, null)).toBeNull();
  });
});

describe("disk and memory", () => {
  it.each([
    [{ total_bytes: 1000, free_bytes: 250, free_gb: 12.34, import_allowed: true }, "занято 75%", false, "свободно 12,3 ГБ"],
    [{ total_bytes: 0, free_bytes: 0, free_gb: 12.34, import_allowed: true }, "свободно 12,3 ГБ", false, null],
    [{ total_bytes: -5, free_bytes: 1, free_gb: 3, import_allowed: false }, "свободно 3 ГБ", true, null],
    [{ free_gb: 3 }, "свободно 3 ГБ", false, null],
    [null, "—", false, null],
  ])("disk %j reads %s", (disk, text, warn, tooltip) => {
    expect(diskRow(disk)).toMatchObject({ text, warn, tooltip });
  });

  it.each([
    [90, "занято 90%", true],
    [89, "занято 89%", false],
    [89.6, "занято 90%", false],
    [undefined, "—", false],
  ])("memory %s%% reads %s, warning %s", (used, text, warn) => {
    expect(memoryRow(used === undefined ? undefined : { used_percent: used })).toMatchObject({ text, warn });
  });
});

describe("saving a connection", () => {
  function recorder(fail: { set?: unknown; check?: unknown } = {}) {
    const log: string[] = [];
    const steps: SaveSteps = {
      setServerSettings: async (baseUrl, token) => {
        log.push(`set ${baseUrl} ${String(token)}`);
        if (fail.set) throw fail.set;
        return { baseUrl, hasToken: true };
      },
      clearKeyField: () => log.push("clear key"),
      checkStatus: async () => {
        log.push("status");
        if (fail.check) throw fail.check;
      },
      pingInstall: async () => void log.push("ping"),
      refreshEverything: async () => void log.push("refresh"),
    };
    return { log, steps };
  }

  it("stores trimmed values, empties the key, checks, reports the installation, refreshes", async () => {
    const { log, steps } = recorder();
    expect(await saveConnection("  https://a.example  ", "  akv_key  ", steps)).toEqual({ ok: true });
    expect(log).toEqual(["set https://a.example akv_key", "clear key", "status", "ping", "refresh"]);
  });

  it("keeps the stored key with an empty field and sends no report", async () => {
    const { log, steps } = recorder();
    await saveConnection("https://a.example", "   ", steps);
    expect(log).toEqual(["set https://a.example null", "clear key", "status", "refresh"]);
  });

  it("a refusal shows the shell's text, keeps the key field, and still refreshes", async () => {
    const { log, steps } = recorder({ set: "Адрес должен начинаться с https://" });
    expect(await saveConnection("http://a", "k", steps)).toEqual({ ok: false, text: "Адрес должен начинаться с https://" });
    expect(log).toEqual(["set http://a k", "refresh"]);
  });

  it("a failed check after saving reports it and sends no report", async () => {
    const { log, steps } = recorder({ check: new ApiError(0, "offline", "offline") });
    expect(await saveConnection("https://a", "k", steps)).toEqual({ ok: false, text: "Нет связи с сервером" });
    expect(log).toEqual(["set https://a k", "clear key", "status", "refresh"]);
  });
});
