import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { encodeQuery, installDemoServer, type ApiCall } from "./apiClient";
import { ApiError, HumanError, errorText } from "./apiError";
import * as api from "./apiEndpoints";
import { samplePlaceRow } from "./__tests__/recordSamples";

// Every call goes to a recorder standing in for the server.
let calls: ApiCall[] = [];
let answer: (call: ApiCall) => unknown = () => null;

beforeEach(() => {
  calls = [];
  answer = () => null;
  installDemoServer({
    active: () => true,
    answer: (call) => {
      calls.push(call);
      return Promise.resolve(answer(call));
    },
  });
});

afterEach(() => {
  installDemoServer(null);
  delete window.__ARKVEL__;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

interface Sent {
  method: string;
  path: string;
  query?: [string, string][];
  body?: unknown;
  timeoutMs?: number;
  idempotencyKey?: string;
}

// Makes the call for what it sends: the recorder answers null, which a call
// whose answer is checked refuses as not fitting its record.
async function send(call: () => Promise<unknown>): Promise<void> {
  await call().catch((failure: unknown) => {
    if (!(failure instanceof ApiError && failure.badAnswer)) throw failure;
  });
}

function sent(call: ApiCall | undefined): Sent {
  if (!call) throw new Error("nothing was sent");
  const { method, path, options, timeoutMs } = call;
  const result: Sent = { method, path, timeoutMs };
  const query = encodeQuery(options.query);
  if (query.length > 0) result.query = query;
  if (options.body !== undefined) result.body = options.body;
  if (options.idempotencyKey !== undefined) result.idempotencyKey = options.idempotencyKey;
  return result;
}

describe("endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    ["me", () => api.getMe(), { method: "GET", path: "/me", timeoutMs: 15000 }],
    [
      "create a key",
      () => api.createAccessKey("Склад"),
      { method: "POST", path: "/access-keys", body: { name: "Склад" }, timeoutMs: 30000 },
    ],
    ["revoke a key", () => api.revokeAccessKey(12), { method: "POST", path: "/access-keys/12/revoke", timeoutMs: 30000 }],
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
      "register page: blank search and no OKVED mode without codes",
      () => api.getRegistryPage({ q: "  ", okved: [], okved_mode: "any", region: ["77", "50"], has_mobile: true }, null),
      {
        method: "GET",
        path: "/registry",
        query: [
          ["region", "77"],
          ["region", "50"],
          ["has_mobile", "true"],
          ["limit", "100"],
          ["include_total", "false"],
        ],
        timeoutMs: 30000,
      },
    ],
    [
      "register page in the server's field order",
      () =>
        api.getRegistryPage(
          { dataset_id: 9, enrichment_state: ["found"], okved: ["62.01"], q: " Ромашка ", entity_type: ["legal_entity"] },
          "c2",
        ),
      {
        method: "GET",
        path: "/registry",
        query: [
          ["q", "Ромашка"],
          ["entity_type", "legal_entity"],
          ["okved", "62.01"],
          ["okved_mode", "main"],
          ["enrichment_state", "found"],
          ["dataset_id", "9"],
          ["limit", "100"],
          ["cursor", "c2"],
          ["include_total", "false"],
        ],
        timeoutMs: 30000,
      },
    ],
    [
      "register summary",
      () => api.getRegistrySummary({ okved: ["01"], okved_mode: "any" }),
      {
        method: "GET",
        path: "/registry/summary",
        query: [
          ["okved", "01"],
          ["okved_mode", "any"],
        ],
        timeoutMs: 45000,
      },
    ],
    [
      "company card",
      () => api.getOrganization(5),
      { method: "GET", path: "/organizations/5", query: [["reveal_sensitive", "true"]], timeoutMs: 20000 },
    ],
    [
      "rusprofile",
      () => api.requestRusprofileDetail(5),
      { method: "POST", path: "/organizations/5/rusprofile-detail", body: {}, timeoutMs: 30000 },
    ],
    [
      "OKVED look-up",
      () => api.lookupOkved(" ", "62"),
      {
        method: "GET",
        path: "/lookups/okved",
        query: [
          ["parent", "62"],
          ["limit", "300"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "region look-up",
      () => api.lookupRegions(" мос "),
      {
        method: "GET",
        path: "/lookups/regions",
        query: [
          ["q", "мос"],
          ["limit", "300"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "dataset build",
      () => api.createDatasetFromFilter("Запуск · 5 марта", { organization_ids: [3, 1] }, "arkvel-ids-2-abc-20250305"),
      {
        method: "POST",
        path: "/datasets/from-filter",
        body: { name: "Запуск · 5 марта", description: null, filter: { organization_ids: [3, 1] } },
        idempotencyKey: "arkvel-ids-2-abc-20250305",
        timeoutMs: 60000,
      },
    ],
    [
      "datasets",
      () => api.listDatasets("n1"),
      {
        method: "GET",
        path: "/datasets",
        query: [
          ["cursor", "n1"],
          ["limit", "50"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "launch preview",
      () => api.previewCampaign(9001, "telegram"),
      {
        method: "POST",
        path: "/campaigns/preview",
        body: { dataset_id: 9001, method_code: "telegram", skip_found_elsewhere: true },
        timeoutMs: 90000,
      },
    ],
    [
      "launch draft",
      () => api.createCampaign("База · Духлес", 9001, "bothub"),
      {
        method: "POST",
        path: "/campaigns",
        body: { name: "База · Духлес", dataset_id: 9001, method_code: "bothub", skip_found_elsewhere: true },
        timeoutMs: 90000,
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
      "import dry run",
      () => api.dryRunImport({ source_code: "file", staging_object_id: "s1", file_name: "a.xlsx", file_hash: "h" }),
      {
        method: "POST",
        path: "/imports/dry-run",
        body: { source_code: "file", staging_object_id: "s1", file_name: "a.xlsx", file_hash: "h" },
        timeoutMs: 60000,
      },
    ],
    [
      "import apply",
      () => api.applyImport(900, "f".repeat(64)),
      {
        method: "POST",
        path: "/imports/apply",
        body: { preview_run_id: 900, decision_fingerprint: "f".repeat(64), confirmation: "APPLY" },
        timeoutMs: 60000,
      },
    ],
    [
      "export",
      () => api.createExport("csv", null),
      { method: "POST", path: "/exports", body: { format: "csv", dataset_id: null }, timeoutMs: 30000 },
    ],
    [
      "collection target",
      () => api.createPlacesTarget("msk", "school", "arkvel-places-msk-school-20250305"),
      {
        method: "POST",
        path: "/places/targets",
        body: { city_code: "msk", business_type_code: "school", priority: 100 },
        idempotencyKey: "arkvel-places-msk-school-20250305",
        timeoutMs: 30000,
      },
    ],
    [
      "resume a target",
      () => api.resumePlacesTarget(101),
      {
        method: "POST",
        path: "/places/targets/101/resume",
        body: { reason: "Продолжить из приложения", confirmation: "RESUME" },
        timeoutMs: 30000,
      },
    ],
    [
      "places page",
      () => api.listPlaces({ target_id: 1, q: "  ", rating_below: 4.5, phone: "missing" }, null),
      {
        method: "GET",
        path: "/places",
        query: [
          ["target_id", "1"],
          ["phone", "missing"],
          ["rating_below", "4.5"],
          ["limit", "50"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "place lookup",
      () => api.enrichPlace(10001, "bothub"),
      { method: "POST", path: "/places/10001/enrich", body: { method_code: "bothub" }, timeoutMs: 30000 },
    ],
    [
      "birthdays",
      () => api.getBirthdayCalendar(),
      { method: "GET", path: "/birthdays/calendar", query: [["days", "7"]], timeoutMs: 20000 },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(calls).toHaveLength(1);
    expect(sent(calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });

  it("passes the caller's cancellation signal to the cancellable calls", async () => {
    const signal = new AbortController().signal;
    await send(() => api.getRegistryPage({}, null, signal));
    await send(() => api.getRegistrySummary({}, signal));
    await send(() => api.listPlaces({ target_id: 1 }, null, signal));
    expect(calls.map((call) => call.options.signal)).toEqual([signal, signal, signal]);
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

describe("compactFilter", () => {
  it.each<[string, Parameters<typeof api.compactFilter>[0], ReturnType<typeof api.compactFilter>]>([
    [
      "drops empty members and adds the main OKVED mode",
      { region: [], legal_form: null, okved: ["62.01"], q: "" },
      { okved: ["62.01"], okved_mode: "main" },
    ],
    ["keeps a given mode", { okved: ["62"], okved_mode: "any" }, { okved: ["62"], okved_mode: "any" }],
    ["keeps falsy values that are not empty", { has_mobile: false, employees_min: 0 }, { has_mobile: false, employees_min: 0 }],
    ["a company list passes", { organization_ids: [1, 2] }, { organization_ids: [1, 2] }],
    ["nothing", {}, {}],
  ])("%s", (_, filter, compact) => {
    expect(api.compactFilter(filter)).toEqual(compact);
  });
});

describe("bothubHandoff", () => {
  const filter = { target_id: 7, district_id: 3, okrug: "ЦАО", q: " школа ", phone: "missing", rating_below: 4.5 };

  beforeEach(() => {
    answer = () => ({
      organization_ids: [],
      places: 0,
      ready: 0,
      waiting_head_inn: 0,
      without_inn: 0,
      without_head_inn: 0,
      closed: 0,
    });
  });

  it("sends chosen ids with every filter member null", async () => {
    await api.bothubHandoff(filter, [11, 12]);
    expect(calls[0]?.options.body).toEqual({
      target_id: 7,
      place_ids: [11, 12],
      district_id: null,
      okrug: null,
      subtype: null,
      q: null,
      phone: null,
      phone_kind: null,
      rating_below: null,
    });
  });

  it("sends the filter with an empty id list", async () => {
    await api.bothubHandoff(filter, []);
    expect(calls[0]?.options.body).toEqual({
      target_id: 7,
      place_ids: [],
      district_id: 3,
      okrug: "ЦАО",
      subtype: null,
      q: "школа",
      phone: "missing",
      phone_kind: null,
      rating_below: 4.5,
    });
  });
});

describe("fetchAllPlaces", () => {
  const row = (id: number) => samplePlaceRow({ id });

  it("follows the cursor in pages of 200 and stops at a null or absent cursor", async () => {
    const pages = [
      { items: [row(1), row(2)], next_cursor: "p2" },
      { items: [row(3)], next_cursor: null },
    ];
    answer = () => pages.shift();
    await expect(api.fetchAllPlaces({ target_id: 1, okrug: "ЦАО" })).resolves.toEqual([row(1), row(2), row(3)]);
    expect(calls.map((call) => encodeQuery(call.options.query))).toEqual([
      [
        ["target_id", "1"],
        ["okrug", "ЦАО"],
        ["limit", "200"],
      ],
      [
        ["target_id", "1"],
        ["okrug", "ЦАО"],
        ["cursor", "p2"],
        ["limit", "200"],
      ],
    ]);

    calls = [];
    answer = () => ({ items: [row(9)] });
    await expect(api.fetchAllPlaces({ target_id: 1 })).resolves.toEqual([row(9)]);
    expect(calls).toHaveLength(1);
  });

  it("gives up with the user's sentence when the 250th page still goes on", async () => {
    let page = 0;
    answer = () => ({ items: [row(++page)], next_cursor: `c${page}` });
    const failure = await api.fetchAllPlaces({ target_id: 1 }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(HumanError);
    expect(errorText(failure)).toBe("Слишком много мест для одной выгрузки");
    expect(calls).toHaveLength(250);
  });

  it("answers the rows when the 250th page is the last", async () => {
    let page = 0;
    answer = () => ({ items: [row(++page)], next_cursor: page < 250 ? `c${page}` : null });
    await expect(api.fetchAllPlaces({ target_id: 1 })).resolves.toHaveLength(250);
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
    const { createObjectURL, revokeObjectURL } = URL;
    URL.createObjectURL = () => "blob:x";
    URL.revokeObjectURL = revoke;
    const restore = () => {
      click.mockRestore();
      URL.createObjectURL = createObjectURL;
      URL.revokeObjectURL = revokeObjectURL;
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
