import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFixtureServer, type FixtureScenario } from "../demo/fixtureServer";
import { encodeQuery, installDemoServer, type ApiCall } from "./apiClient";
import { ApiError, errorText, failureTitle, isServerTrouble } from "./apiError";
import * as access from "../features/access";
import * as datasetsApi from "../features/datasets";
import * as imports from "../features/import";
import * as launch from "../features/launch";
import { placesApi } from "../features/places";
import * as registerApi from "../features/register";
import { staffApi } from "../features/staff";
import * as coreApi from "./apiEndpoints";

// The endpoints of lib and of the features that moved out of it, under one name.
const api = { ...coreApi, ...registerApi, ...datasetsApi, ...placesApi, ...staffApi };

// Every answer is checked against its record where it arrives. The answers
// here are the demo server's, as given or spoilt on the way.

const unclear = "Сервер ответил непонятно — попробуйте ещё раз";
const demoNow = Date.parse("2026-03-10T09:00:00Z");

type Spoil = (answer: unknown) => unknown;
const asGiven: Spoil = (answer) => answer;

// The demo server of one scenario behind the API client; `spoil` changes the
// answers of one "METHOD /path" on their way back.
function installDemo(
  scenario: FixtureScenario,
  spoilt: string | null = null,
  spoil: Spoil = asGiven,
  switches: Record<string, string> = {},
): void {
  const server = createFixtureServer({ now: () => demoNow, sleep: () => Promise.resolve() });
  installDemoServer({
    active: () => true,
    answer: async (call: ApiCall) => {
      const answer = await server.answer(
        { scenario, switches: { get: (name) => switches[name] ?? null }, methodPage: true, testKey: null },
        {
          method: call.method,
          path: call.path,
          query: encodeQuery(call.options.query),
          body: call.options.body,
          idempotencyKey: call.options.idempotencyKey ?? null,
        },
      );
      return `${call.method} ${call.path}` === spoilt ? spoil(answer) : answer;
    },
  });
}

afterEach(() => {
  installDemoServer(null);
  delete window.__ARKVEL__;
  vi.unstubAllGlobals();
});

// The member at a dotted path of a JSON value, which must be there.
function parentOf(answer: unknown, path: string): [Record<string, unknown>, string] {
  const keys = path.split(".");
  const last = keys.pop() ?? "";
  let node: unknown = answer;
  for (const key of keys) node = (node as Record<string, unknown> | null)?.[key];
  if (typeof node !== "object" || node === null || !(last in node)) throw new Error(`the demo answer has no ${path}`);
  return [node as Record<string, unknown>, last];
}

const put =
  (path: string, value: unknown): Spoil =>
  (answer) => {
    const [parent, key] = parentOf(answer, path);
    parent[key] = value;
    return answer;
  };

const add =
  (path: string, key: string, value: unknown): Spoil =>
  (answer) => {
    const [parent, at] = parentOf(answer, path);
    (parent[at] as Record<string, unknown>)[key] = value;
    return answer;
  };

const firstItem = (page: unknown) => (page as { items: unknown[] }).items[0];

const drop =
  (path: string): Spoil =>
  (answer) => {
    const [parent, key] = parentOf(answer, path);
    Reflect.deleteProperty(parent, key);
    return answer;
  };

const emptyBody: Spoil = () => null;

type Row = [family: string, spoilt: string, call: () => Promise<unknown>, spoil: Spoil];

const wrongShapes: Row[] = [
  ["register", "GET /registry", () => api.getRegistryPage({}, null), put("items", null)],
  ["register", "GET /registry", () => api.getRegistryPage({}, null), put("items.0", null)],
  ["register", "GET /registry", () => api.getRegistryPage({}, null), put("items.0.contacts_coverage", null)],
  ["register", "GET /registry/summary", () => api.getRegistrySummary({}), emptyBody],
  ["register", "GET /registry/summary", () => api.getRegistrySummary({}), put("total", "12480")],
  ["register", "GET /organizations/1000", () => api.getOrganization(1000), put("officers", null)],
  ["register", "GET /organizations/1000", () => api.getOrganization(1000), put("name_short", 5)],
  ["register", "GET /lookups/okved", () => api.lookupOkved(""), put("items", "62")],
  ["register", "GET /lookups/regions", () => api.lookupRegions(""), put("items.0", null)],
  ["datasets", "GET /datasets", () => api.listDatasets(), emptyBody],
  ["datasets", "GET /datasets/301", () => api.getDataset(301), put("name", 301)],
  ["datasets", "GET /datasets/301/methods", () => api.getDatasetMethods(301), put("0", null)],
  ["launches", "GET /campaigns", () => api.listCampaigns(), put("items.0.progress", null)],
  ["launches", "GET /campaigns/5101", () => launch.getCampaign(5101), put("progress.queue_count", "7")],
  ["launches", "POST /campaigns/preview", () => launch.previewCampaign(301, "telegram"), put("warnings", null)],
  ["launches", "POST /datasets/from-filter", () => api.createDatasetFromFilter("Б", { region: ["77"] }, "k1"), put("dataset", null)],
  ["methods", "GET /methods", () => api.listMethods(), put("0", "telegram")],
  ["methods", "GET /telegram/runtime/status", () => api.getTelegramRuntime(), put("live", null)],
  ["methods", "GET /telegram/runtime/logs", () => api.getTelegramLogs(), put("items", {})],
  ["overview", "GET /overview", () => api.getOverview(), put("methods", null)],
  ["overview", "GET /overview", () => api.getOverview(), put("telegram.sent", null)],
  ["overview", "GET /overview", () => api.getOverview(), put("datasets.0.name", 12)],
  ["overview", "GET /pipeline", () => api.getPipeline(), put("working.items", null)],
  ["overview", "GET /system/status", () => api.getSystemStatus(), put("disk", "full")],
  ["import", "GET /imports", () => imports.listImports(), put("0", null)],
  ["import", "GET /imports/809", () => imports.getImport(809), put("file_name", 7)],
  ["import", "POST /exports", () => api.createExport("xlsx", null), emptyBody],
  ["review", "GET /reviews/summary", () => api.getReviewsSummary(), put("groups", null)],
  ["review", "GET /reviews", () => api.listReviews(null), put("items.0", 3)],
  ["places", "GET /places/overview", () => api.getPlacesOverview(), put("robot", null)],
  ["places", "GET /places/targets", () => api.listPlacesTargets(), put("items.0.counts", null)],
  ["places", "GET /places", () => api.listPlaces({ target_id: 1 }, null), emptyBody],
  ["places", "GET /places", () => api.listPlaces({ target_id: 1 }, null), put("items.0.messengers", null)],
  ["places", "GET /places/10001", () => api.getPlace(10001), put("reviews", null)],
  ["places", "GET /places/10001/enrichment", () => api.getPlaceEnrichment(10001), put("methods", null)],
  ["places", "GET /places/summary", () => api.getPlacesSummary(1), put("okrugs.0", null)],
  ["places", "GET /lookups/cities", () => api.listCities(), put("0.name", null)],
  ["staff", "GET /staff/overview", () => api.getStaffOverview(), put("admins", null)],
  ["staff", "GET /staff/callers", () => api.listCallers(), put("items.0.today", null)],
  ["staff", "GET /staff/callers/10", () => api.getCaller(10, "today"), put("stats.days", null)],
  ["staff", "GET /staff/callers/10/touches", () => api.listCallerTouches(10, "all"), put("items.0.phone", null)],
  ["staff", "GET /staff/archive", () => api.getArchive(), put("counts", "12")],
  ["staff", "GET /staff/packs", () => api.listPacks(), put("items", null)],
  ["staff", "GET /staff/alerts", () => api.listAlerts({ state: "open" }), put("items.0.details", "много")],
  [
    "staff",
    "POST /staff/packs/preview",
    () => api.previewPacks({ source: { kind: "places", target_id: 1 }, caller_ids: [] }),
    put("per_caller", null),
  ],
  ["birthdays", "GET /birthdays/calendar", () => api.getBirthdayCalendar(), put("days.0.items.0.phones", null)],
  ["birthdays", "GET /birthdays/calendar", () => api.getBirthdayCalendar(), put("days", null)],
  ["identity", "GET /me", () => api.getMe(), emptyBody],
  ["identity", "GET /me", () => api.getMe(), put("name", 5)],
  ["access", "GET /access-keys", () => access.listAccessKeys(), put("items", null)],
  ["access", "POST /access-keys", () => access.createAccessKey("Склад"), put("key", null)],
];

describe("a wrong-shaped answer", () => {
  it.each(wrongShapes)("%s: %s fails as an unclear answer", async (_, spoilt, call, spoil) => {
    installDemo("demo", spoilt, spoil);
    const failure = await call().catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 200, code: "bad_answer", message: unclear });
    expect((failure as ApiError).detail).toContain(spoilt);
  });

  it.each(wrongShapes)("%s: %s passes as the demo server gives it", async (_, __, call) => {
    installDemo("demo");
    await expect(call()).resolves.toBeDefined();
  });

  it("reads as the sentence wherever a failure is shown, and is no reason to wait and ask again", async () => {
    installDemo("demo", "GET /datasets/301", put("name", 301));
    const failure = await api.getDataset(301).catch((e: unknown) => e);
    expect(errorText(failure)).toBe(unclear);
    expect(failureTitle(failure, "Не удалось загрузить базу", { ownSentence: false })).toBe(unclear);
    expect(failure).toMatchObject({ offline: false, slow: false, cancelled: false, badAnswer: true });
    expect(isServerTrouble(failure)).toBe(false);
  });

  it("keeps its sentence out of server errors that happen to carry the same code", () => {
    expect(new ApiError(403, "x", "bad_answer").message).toBe("Нет прав на это действие");
    expect(new ApiError(503, "x", "bad_answer").message).toBe("Сервер ответил ошибкой");
    expect(failureTitle(new ApiError(503, "x", "bad_answer"), "Не загрузилось", { ownSentence: false })).toBe("Не загрузилось");
  });

  it("is caught behind the browser transport too, an empty body included", async () => {
    const fetchMock = vi.fn<typeof fetch>(() => Promise.resolve(new Response("", { status: 200 })));
    vi.stubGlobal("fetch", fetchMock);
    const failure = await api.listDatasets().catch((e: unknown) => e);
    expect(failure).toMatchObject({ code: "bad_answer", message: unclear });
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });
});

describe("a lenient check", () => {
  const lenient: [string, string, () => Promise<unknown>, Spoil, (answer: unknown) => void][] = [
    [
      "fields beyond the record pass and stay",
      "GET /registry",
      () => api.getRegistryPage({}, null),
      add("items.0", "okveds_extra", ["62.02"]),
      (page) => expect(firstItem(page)).toMatchObject({ okveds_extra: ["62.02"] }),
    ],
    [
      "an unknown run phase",
      "GET /overview",
      () => api.getOverview(),
      put("telegram.phase", "paused"),
      (overview) => expect(overview).toMatchObject({ telegram: { phase: "paused" } }),
    ],
    [
      "an unknown job result",
      "GET /pipeline",
      () => api.getPipeline(),
      (answer) => {
        const column = (answer as { done: { items: unknown[] } }).done;
        column.items = [{ ...(column.items[0] as object), result: "phone_and_email" }];
        return answer;
      },
      (pipeline) => expect((pipeline as { done: unknown }).done).toMatchObject({ items: [{ result: "phone_and_email" }] }),
    ],
    ["an unknown role", "GET /me", () => api.getMe(), put("role", "auditor"), (me) => expect(me).toMatchObject({ role: "auditor" })],
    [
      "a company without a region",
      "GET /organizations/1000",
      () => api.getOrganization(1000),
      put("region", null),
      (card) => expect(card).toMatchObject({ region: null }),
    ],
    [
      "a place without a director",
      "GET /places/10001",
      () => api.getPlace(10001),
      put("director", null),
      (place) => expect(place).toMatchObject({ director: null }),
    ],
    [
      "a member that may be null, left out, reads as null",
      "GET /access-keys",
      () => access.listAccessKeys(),
      drop("items.0.last_used_at"),
      (keys) => expect(firstItem(keys)).toMatchObject({ last_used_at: null }),
    ],
    [
      "a status without a disk record, its memory share left out",
      "GET /system/status",
      () => api.getSystemStatus(),
      (answer) => put("memory", {})(put("disk", null)(answer)),
      (status) => expect(status).toMatchObject({ disk: null, memory: { used_percent: null } }),
    ],
    [
      "a run phase left out reads as stopped",
      "GET /telegram/runtime/status",
      () => api.getTelegramRuntime(),
      drop("live.phase"),
      (runtime) => expect(runtime).toMatchObject({ live: { phase: "stopped" } }),
    ],
    [
      "a job counter left out reads as 0",
      "GET /methods",
      () => api.listMethods(),
      drop("0.queue_count"),
      (methods) => expect((methods as unknown[])[0]).toMatchObject({ queue_count: 0 }),
    ],
    [
      "money of the places as numbers, no background work, no mobile count",
      "GET /places/overview",
      () => api.getPlacesOverview(),
      (answer) => put("targets.0.counts.any_mobile", null)(put("background", null)(put("today.spent_usd", 1.25)(answer))),
      (overview) => {
        expect(overview).toMatchObject({ today: { spent_usd: 1.25 }, background: null });
        expect((overview as { targets: unknown[] }).targets[0]).toMatchObject({ counts: { any_mobile: null } });
      },
    ],
    [
      "counts the start page reads leniently: a numeric text, a word, a missing one",
      "GET /overview",
      () => api.getOverview(),
      (answer) => drop("launches.0.jobs_total")(put("telegram.queue", "много")(put("launches.0.done", "12")(answer))),
      (overview) => {
        expect(overview).toMatchObject({ telegram: { queue: 0 } });
        expect((overview as { launches: unknown[] }).launches[0]).toMatchObject({ done: 12, jobs_total: 0 });
      },
    ],
    [
      "a badge count that is not a number",
      "GET /staff/overview",
      () => api.getStaffOverview(),
      put("open_alerts", "много"),
      (overview) => expect(overview).toMatchObject({ open_alerts: 0 }),
    ],
    [
      "the last page without a cursor",
      "GET /datasets",
      () => api.listDatasets(),
      drop("next_cursor"),
      (page) => expect(page).toMatchObject({ next_cursor: null }),
    ],
  ];

  it.each(lenient)("%s", async (_, spoilt, call, spoil, check) => {
    installDemo("demo", spoilt, spoil);
    check(await call());
  });
});

describe("the shell's answers", () => {
  function fakeShell(answers: Record<string, unknown>) {
    window.__ARKVEL__ = { invoke: vi.fn((cmd: string) => Promise.resolve(answers[cmd] ?? null)) };
  }

  beforeEach(() => installDemoServer(null));

  it.each<[string, () => Promise<unknown>, Record<string, unknown>]>([
    ["settings_get without a key flag", () => api.getServerSettings(), { settings_get: { baseUrl: "https://x.invalid" } }],
    ["settings_set answering nothing", () => api.setServerSettings("https://x.invalid", null), {}],
    ["auth_logout with an address that is a number", () => api.logoutNative(), { auth_logout: { baseUrl: 8, hasToken: false } }],
    ["export_download without a path", () => api.downloadExportFile("e1", "a.xlsx", null), { export_download: { path: "/d/a.xlsx" } }],
    [
      "pick_import_file with a size that is a text",
      () => api.pickImportFile(),
      { pick_import_file: { path: "/a", fileName: "a", sizeBytes: "9" } },
    ],
  ])("%s fails as an unclear answer", async (_, call, answers) => {
    fakeShell(answers);
    await expect(call()).rejects.toMatchObject({ code: "bad_answer", message: unclear });
  });

  it("a closed file dialog is no answer to refuse", async () => {
    fakeShell({});
    await expect(api.pickImportFile()).resolves.toBeNull();
  });
});

describe("the demo server", () => {
  // Every record the demo server gives, in each scenario, fits its schema.
  const calls: [string, () => Promise<unknown>][] = [
    ["me", () => api.getMe()],
    ["access keys", () => access.listAccessKeys()],
    ["overview", () => api.getOverview()],
    ["pipeline", () => api.getPipeline("telegram")],
    ["methods", () => api.listMethods()],
    ["system", () => api.getSystemStatus()],
    ["telegram runtime", () => api.getTelegramRuntime()],
    ["telegram logs", () => api.getTelegramLogs()],
    ["register", () => api.getRegistryPage({}, null)],
    ["register summary", () => api.getRegistrySummary({})],
    ["company card", () => api.getOrganization(1000)],
    ["OKVED", () => api.lookupOkved("", "62")],
    ["regions", () => api.lookupRegions("")],
    ["datasets", () => api.listDatasets()],
    ["dataset", () => api.getDataset(301)],
    ["dataset methods", () => api.getDatasetMethods(301)],
    ["launch preview", () => launch.previewCampaign(301, "telegram")],
    ["launches", () => api.listCampaigns()],
    ["launch", () => launch.getCampaign(5101)],
    ["reviews summary", () => api.getReviewsSummary()],
    ["reviews", () => api.listReviews(null)],
    ["imports", () => imports.listImports()],
    ["import", () => imports.getImport(809)],
    ["places overview", () => api.getPlacesOverview()],
    ["targets", () => api.listPlacesTargets()],
    ["places summary", () => api.getPlacesSummary(1)],
    ["places", () => api.listPlaces({ target_id: 1 }, null)],
    ["place", () => api.getPlace(10001)],
    ["place enrichment", () => api.getPlaceEnrichment(10001)],
    ["pilot", () => api.getPlacesPilot()],
    ["cities", () => api.listCities()],
    ["business types", () => api.listBusinessTypes()],
    ["birthdays", () => api.getBirthdayCalendar()],
    ["staff overview", () => api.getStaffOverview()],
    ["callers", () => api.listCallers()],
    ["caller", () => api.getCaller(10, "30d")],
    ["touches", () => api.listCallerTouches(10, "all")],
    ["packs", () => api.listPacks()],
    ["archive", () => api.getArchive()],
    ["alerts", () => api.listAlerts({ state: "open" })],
    ["admins", () => api.listAdmins()],
    ["phone search", () => api.searchStaff("+79161234567")],
    ["pack preview", () => api.previewPacks({ source: { kind: "places", target_id: 1 }, caller_ids: [] })],
    ["export", () => api.createExport("xlsx", null).then((task) => api.getExport(task.task_id))],
    ["launch and its actions", () => launch.createCampaign("З", 301, "bothub").then((c) => api.pauseCampaign(c.id))],
    ["robot", () => api.startPlacesRobot()],
    ["hand-off", () => api.bothubHandoff({ target_id: 1 }, [])],
    ["new caller", () => api.addCaller({ telegram: "@novyi", name: null, max_touches: 20 })],
    ["new admin", () => api.addAdmin("@glavnyi")],
  ];

  // The switches that page tests set, each with the demo scenario; those that
  // never answer are left out.
  const switched: [string, string][] = [
    ["demo-birthdays", "leap"],
    ["demo-birthdays", "none"],
    ["demo-bothub", "fresh"],
    ["demo-bothub", "off"],
    ["demo-bothub", "topup"],
    ...["errors", "captcha", "egrul", "budget", "unreachable", "done", "bothub-paused", "enrich-limit"].map((mode): [string, string] => [
      "demo-collect",
      mode,
    ]),
    ["demo-collect", "pilot-queued"],
    ["demo-collect", "pilot-running"],
    ["demo-dash", "bothub-many"],
    ["demo-dash", "fresh-bothub"],
    ...["large", "nobody", "failed", "building"].map((mode): [string, string] => ["demo-launch", mode]),
    ["demo-me", "member"],
    ...["large", "reconcile", "subscription", "xlsx-cut"].map((mode): [string, string] => ["demo-meth", mode]),
    ["demo-registry", "huge"],
    ["demo-staff", "empty"],
    ["demo-staff", "offline"],
    ["demo-staff", "alerts"],
  ];

  async function refusedOf(): Promise<string[]> {
    const refused: string[] = [];
    for (const [name, call] of calls) {
      await call().catch((failure: unknown) => {
        // Data a scenario does not hold fails otherwise; only the shape counts here.
        if (failure instanceof ApiError && failure.badAnswer) refused.push(`${name}: ${failure.detail}`);
      });
    }
    return refused;
  }

  it.each<FixtureScenario>(["demo", "empty", "limit", "problem"])("gives answers that fit their records: %s", async (scenario) => {
    installDemo(scenario);
    expect(await refusedOf()).toEqual([]);
  });

  it.each(switched)("gives answers that fit their records with %s=%s", async (name, mode) => {
    installDemo("demo", null, asGiven, { [name]: mode });
    expect(await refusedOf()).toEqual([]);
  });
});

describe("rows repeated in an answer", () => {
  // The list at a dotted path of an answer ("" for the answer itself).
  const listAt = (answer: unknown, path: string): unknown[] => {
    if (path === "") return answer as unknown[];
    const [parent, key] = parentOf(answer, path);
    return parent[key] as unknown[];
  };
  // Every row of the list sent again after all of them.
  const twice =
    (path: string): Spoil =>
    (answer) => {
      const rows = listAt(answer, path);
      if (path === "") return [...rows, ...rows];
      const [parent, key] = parentOf(answer, path);
      parent[key] = [...rows, ...rows];
      return answer;
    };
  const idsAt = (answer: unknown, path: string, id: string) => listAt(answer, path).map((row) => (row as Record<string, unknown>)[id]);

  const lists: [family: string, spoilt: string, list: string, id: string, call: () => Promise<unknown>][] = [
    ["register", "GET /registry", "items", "id", () => api.getRegistryPage({}, null)],
    ["register", "GET /organizations/1000", "enrichment", "job_id", () => api.getOrganization(1000)],
    ["register", "GET /lookups/okved", "items", "code", () => api.lookupOkved("")],
    ["register", "GET /lookups/regions", "items", "code", () => api.lookupRegions("")],
    ["datasets", "GET /datasets", "items", "id", () => api.listDatasets()],
    ["datasets", "GET /datasets/301/methods", "", "method_code", () => api.getDatasetMethods(301)],
    ["launches", "GET /campaigns", "items", "id", () => api.listCampaigns()],
    ["methods", "GET /methods", "", "id", () => api.listMethods()],
    ["methods", "GET /telegram/runtime/logs", "items", "id", () => api.getTelegramLogs()],
    ["overview", "GET /overview", "methods", "id", () => api.getOverview()],
    ["overview", "GET /overview", "datasets", "id", () => api.getOverview()],
    ["overview", "GET /overview", "launches", "id", () => api.getOverview()],
    ["overview", "GET /overview", "collections", "id", () => api.getOverview()],
    ["overview", "GET /pipeline", "queued.items", "job_id", () => api.getPipeline()],
    ["overview", "GET /pipeline", "working.items", "job_id", () => api.getPipeline()],
    ["overview", "GET /pipeline", "done.items", "job_id", () => api.getPipeline()],
    ["import", "GET /imports", "", "id", () => imports.listImports()],
    ["review", "GET /reviews/summary", "groups", "reason_code", () => api.getReviewsSummary()],
    ["review", "GET /reviews", "items", "id", () => api.listReviews(null)],
    ["places", "GET /places/overview", "targets", "id", () => api.getPlacesOverview()],
    ["places", "GET /places/overview", "resources", "code", () => api.getPlacesOverview()],
    ["places", "GET /places/targets", "items", "id", () => api.listPlacesTargets()],
    ["places", "GET /places", "items", "id", () => api.listPlaces({ target_id: 1 }, null)],
    ["places", "GET /places/summary", "okrugs.0.districts", "id", () => api.getPlacesSummary(1)],
    ["places", "GET /places/10001/enrichment", "methods", "method_code", () => api.getPlaceEnrichment(10001)],
    ["places", "GET /places/pilot", "runs", "id", () => api.getPlacesPilot()],
    ["places", "GET /lookups/cities", "", "code", () => api.listCities()],
    ["places", "GET /lookups/business-types", "", "code", () => api.listBusinessTypes()],
    ["staff", "GET /staff/callers", "items", "id", () => api.listCallers()],
    ["staff", "GET /staff/callers/10", "packs", "id", () => api.getCaller(10, "30d")],
    ["staff", "GET /staff/callers/10", "alerts", "id", () => api.getCaller(10, "30d")],
    ["staff", "GET /staff/callers/10/touches", "items", "id", () => api.listCallerTouches(10, "all")],
    ["staff", "GET /staff/packs", "items", "id", () => api.listPacks()],
    ["staff", "GET /staff/alerts", "items", "id", () => api.listAlerts({ state: "open" })],
    ["staff", "GET /staff/archive", "items", "lead_id", () => api.getArchive()],
    ["staff", "GET /staff/search", "items", "lead_id", async () => api.searchStaff((await api.getArchive()).items[0]?.phone ?? "")],
    ["birthdays", "GET /birthdays/calendar", "days", "date", () => api.getBirthdayCalendar()],
    ["birthdays", "GET /birthdays/calendar", "days.0.items", "person_id", () => api.getBirthdayCalendar()],
    ["access", "GET /access-keys", "items", "id", () => access.listAccessKeys()],
  ];

  it.each(lists)("%s: %s reads each row of %s once, in the order sent", async (_, spoilt, list, id, call) => {
    installDemo("demo");
    const sent = idsAt(await call(), list, id);
    expect(sent.length).toBeGreaterThan(0);
    installDemo("demo", spoilt, twice(list));
    expect(idsAt(await call(), list, id)).toEqual(sent);
  });
});
