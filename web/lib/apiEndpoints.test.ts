import { beforeEach, describe, expect, it, vi } from "vitest";
import { installDemoServer } from "./apiClient";
import { ApiError, errorText } from "./apiError";
import { recordEndpointCalls, send, sent, type Sent } from "./__tests__/endpointRecorder";
import * as api from "./apiEndpoints";

const recorder = recordEndpointCalls();

describe("endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    ["me", () => api.getMe(), { method: "GET", path: "/me", timeoutMs: 15000 }],
    [
      "overview with the time-zone offset",
      () => api.getOverview({ getTimezoneOffset: () => -180 } as Date),
      { method: "GET", path: "/overview", query: [["tz_offset_minutes", "180"]], timeoutMs: 20000 },
    ],
    ["pipeline of all methods", () => api.getPipeline(), { method: "GET", path: "/pipeline", query: [["limit", "50"]], timeoutMs: 20000 }],
    [
      "pipeline of one method",
      () => api.getPipeline("bothub", 10),
      {
        method: "GET",
        path: "/pipeline",
        query: [
          ["method", "bothub"],
          ["limit", "10"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "schedule",
      () => api.setTelegramSchedule(false),
      { method: "POST", path: "/telegram/runtime/schedule", body: { enabled: false }, timeoutMs: 30000 },
    ],
    [
      "logs",
      () => api.getTelegramLogs(),
      {
        method: "GET",
        path: "/telegram/runtime/logs",
        query: [
          ["after_id", "0"],
          ["limit", "100"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "queue",
      () => api.queueCampaign(7001),
      { method: "POST", path: "/campaigns/7001/queue", body: { confirm_large: false }, timeoutMs: 30000 },
    ],
    [
      "queue a large launch",
      () => api.queueCampaign(7001, true),
      { method: "POST", path: "/campaigns/7001/queue", body: { confirm_large: true }, timeoutMs: 30000 },
    ],
    ["pause a launch", () => api.pauseCampaign(3), { method: "POST", path: "/campaigns/3/pause", timeoutMs: 30000 }],
    [
      "resume a launch",
      () => api.resumeCampaign(3),
      {
        method: "POST",
        path: "/campaigns/3/resume",
        body: { reason: "Продолжить из приложения", confirmation: "RESUME" },
        timeoutMs: 30000,
      },
    ],
    [
      "cancel a launch",
      () => api.cancelCampaign(3),
      { method: "POST", path: "/campaigns/3/cancel", body: { reason: "Отмена из приложения", confirmation: "CANCEL" }, timeoutMs: 30000 },
    ],
    [
      "cancel a draft with the dialog's reason",
      () => api.cancelCampaign(3, "Окно запуска закрыто до запуска"),
      {
        method: "POST",
        path: "/campaigns/3/cancel",
        body: { reason: "Окно запуска закрыто до запуска", confirmation: "CANCEL" },
        timeoutMs: 30000,
      },
    ],
    [
      "first review page asks for the total",
      () => api.listReviews(null),
      {
        method: "GET",
        path: "/reviews",
        query: [
          ["limit", "50"],
          ["include_total", "true"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "later review pages do not",
      () => api.listReviews("phone_mismatch", "r2"),
      {
        method: "GET",
        path: "/reviews",
        query: [
          ["reason_code", "phone_mismatch"],
          ["cursor", "r2"],
          ["limit", "50"],
          ["include_total", "false"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "close a review group",
      () => api.bulkResolveReviews("phone_mismatch", "Закрыто"),
      {
        method: "POST",
        path: "/reviews/bulk-resolve",
        body: { reason_code: "phone_mismatch", resolution: "Закрыто", action: "dismissed", confirmation: "RESOLVE_ALL" },
        timeoutMs: 30000,
      },
    ],
    [
      "birthdays",
      () => api.getBirthdayCalendar(),
      { method: "GET", path: "/birthdays/calendar", query: [["days", "7"]], timeoutMs: 20000 },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });
});

describe("pathSegment", () => {
  it.each([
    [42, "42"],
    ["ivan_petrov", "ivan_petrov"],
    ["a b", "a%20b"],
    ["it's(*)!", "it%27s%28%2A%29%21"],
    ["имя", "%D0%B8%D0%BC%D1%8F"],
    ["a.b~c-d", "a.b~c-d"],
  ])("%j → %s", (value, segment) => {
    // Every written character is one the shell's path rule admits.
    expect(api.pathSegment(value)).toBe(segment);
    expect(segment).toMatch(/^[A-Za-z0-9%\-._~]+$/);
  });

  it.each(["", ".", "..", "a/b", "a\\b", "a\nb", "\u007f"])("refuses %j", (value) => {
    expect(() => api.pathSegment(value)).toThrow();
  });
});

// A shell that records every command and answers from a table.
function fakeShell(answers: Record<string, unknown> = {}) {
  const invoke = vi.fn((cmd: string, _args?: Record<string, unknown>) =>
    cmd in answers ? Promise.resolve(answers[cmd]) : Promise.resolve(null),
  );
  window.__ARKVEL__ = { invoke };
  return invoke;
}

describe("shell command wrappers", () => {
  beforeEach(() => installDemoServer(null));

  it("in a browser: settings from the proxy base, native_only for sign-in and sign-out, nothing for reveal", async () => {
    await expect(api.getServerSettings()).resolves.toEqual({ baseUrl: "http://127.0.0.1:8787", hasToken: true });
    for (const call of [() => api.setServerSettings("https://x.invalid", "akv_x"), () => api.logoutNative()]) {
      const failure = await call().catch((e: unknown) => e);
      expect(failure).toBeInstanceOf(ApiError);
      expect(failure).toMatchObject({ status: 0, code: "native_only" });
      expect(errorText(failure)).toBe("Это работает только в приложении");
    }
    await expect(api.revealInFinder("/home/u/Downloads/a.xlsx")).resolves.toBeUndefined();
    await expect(api.pingInstall()).resolves.toBeUndefined();
  });

  it("inside the shell: each wrapper sends its command and arguments", async () => {
    const view = { baseUrl: "https://x.invalid", hasToken: true };
    const invoke = fakeShell({
      settings_get: view,
      settings_set: view,
      auth_logout: { ...view, hasToken: false },
      export_download: "/d/a.xlsx",
    });
    await expect(api.getServerSettings()).resolves.toBe(view);
    await api.setServerSettings("https://x.invalid", null);
    await api.logoutNative();
    await expect(api.downloadExportFile("e1", "profiles.xlsx", null)).resolves.toBe("/d/a.xlsx");
    await api.revealInFinder("/d/a.xlsx");
    await api.openExternalLink("https://t.me/x");
    expect(invoke.mock.calls).toEqual([
      ["settings_get", {}],
      ["settings_set", { baseUrl: "https://x.invalid", token: null }],
      ["auth_logout", {}],
      ["export_download", { exportId: "e1", fileName: "profiles.xlsx", saveAs: null }],
      ["reveal_file", { path: "/d/a.xlsx" }],
      ["open_url", { url: "https://t.me/x" }],
    ]);
  });

  it.each([
    ["export_download", () => api.downloadExportFile("e1", "profiles.xlsx", null)],
    ["export_save_local", () => api.saveWorkbookLocally("places.xlsx", new Uint8Array([80, 75, 3, 4]), "x")],
  ])("a save through %s that answers no path is no save", async (cmd, call) => {
    fakeShell({ [cmd]: "" });
    const failure = await call().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect(errorText(failure, "fallback")).toBe("fallback");
  });

  it("pingInstall swallows failures and stays quiet while the demo server answers", async () => {
    const invoke = vi.fn(() => Promise.reject("no"));
    window.__ARKVEL__ = { invoke };
    await expect(api.pingInstall()).resolves.toBeUndefined();
    expect(invoke).toHaveBeenCalledWith("install_ping", {});

    installDemoServer({ active: () => true, answer: () => Promise.resolve(null) });
    invoke.mockClear();
    await api.pingInstall();
    expect(invoke).not.toHaveBeenCalled();
  });

  it("refuses a workbook over 8 MiB inside the shell without calling it", async () => {
    const invoke = fakeShell({ export_save_local: "/d/places.xlsx" });
    const tooLarge = await api.saveWorkbookLocally("places.xlsx", new Uint8Array(8388609), "x").catch((e: unknown) => e);
    expect(tooLarge).toBe("Файл получился слишком большим — выберите меньше мест или один район");
    expect(errorText(tooLarge)).toBe("Файл получился слишком большим — выберите меньше мест или один район");
    expect(invoke).not.toHaveBeenCalled();

    const bytes = new Uint8Array(8388608);
    bytes[0] = 80;
    bytes[1] = 75;
    await expect(api.saveWorkbookLocally("places.xlsx", bytes, "x")).resolves.toBe("/d/places.xlsx");
    const [cmd, args] = invoke.mock.calls[0] ?? [];
    expect(cmd).toBe("export_save_local");
    const sentBytes = (args as { bytes: number[] }).bytes;
    expect(sentBytes).toHaveLength(8388608);
    expect(sentBytes.slice(0, 3)).toEqual([80, 75, 0]);
  });
});

describe("browser downloads", () => {
  beforeEach(() => installDemoServer(null));

  // Records what the temporary link offers at the moment it is clicked.
  function watchDownloads() {
    const offered: { name: string; href: string }[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      offered.push({ name: this.download, href: this.href });
    });
    const revoke = vi.fn();
    // Kept as they are, absent ones included, to be put back.
    const createObjectURL: unknown = Reflect.get(URL, "createObjectURL");
    const revokeObjectURL: unknown = Reflect.get(URL, "revokeObjectURL");
    URL.createObjectURL = () => "blob:x";
    URL.revokeObjectURL = revoke;
    const restore = () => {
      click.mockRestore();
      Reflect.set(URL, "createObjectURL", createObjectURL);
      Reflect.set(URL, "revokeObjectURL", revokeObjectURL);
    };
    return { offered, revoke, restore };
  }

  it("offers an export under its title and the file's extension, and releases it at once", async () => {
    const fetchMock = vi.fn<typeof fetch>(() => Promise.resolve(new Response("bytes")));
    vi.stubGlobal("fetch", fetchMock);
    const { offered, revoke, restore } = watchDownloads();
    try {
      await expect(api.downloadExportFile("exp 1", "profiles.xlsx", "  База Москва ")).resolves.toBeNull();
      await api.downloadExportFile("exp1", "README", "Описание");
      await api.downloadExportFile("exp1", "contacts.csv", null);
    } finally {
      restore();
    }
    expect(fetchMock.mock.calls[0]?.[0]).toBe("http://127.0.0.1:8787/v1/exports/exp%201/files/profiles.xlsx");
    expect(offered.map((o) => o.name)).toEqual(["База Москва.xlsx", "Описание", "contacts.csv"]);
    expect(revoke).toHaveBeenCalledTimes(3);
    expect(document.querySelectorAll("a")).toHaveLength(0);
  });

  it("fails with the status of a refused export", async () => {
    vi.stubGlobal("fetch", vi.fn<typeof fetch>().mockResolvedValue(new Response("", { status: 404 })));
    await expect(api.downloadExportFile("e", "a.csv", null)).rejects.toThrow("export 404");
  });

  it("offers a workbook of any size and releases it 30 s later", async () => {
    vi.useFakeTimers();
    const { offered, revoke, restore } = watchDownloads();
    try {
      await expect(api.saveWorkbookLocally("places.xlsx", new Uint8Array(8388609), "application/x")).resolves.toBeNull();
      expect(offered).toEqual([{ name: "places.xlsx", href: "blob:x" }]);
      await vi.advanceTimersByTimeAsync(29999);
      expect(revoke).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(1);
      expect(revoke).toHaveBeenCalledWith("blob:x");
    } finally {
      restore();
    }
  });

  it("opens outside links in a new tab without opener or referrer", async () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    await api.openExternalLink("https://2gis.ru/x");
    expect(open).toHaveBeenCalledWith("https://2gis.ru/x", "_blank", "noopener,noreferrer");
    open.mockRestore();
  });
});
