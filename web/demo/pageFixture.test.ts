import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiGet, demoActive, installDemoServer } from "../lib/apiClient";
import { ApiError } from "../lib/apiError";
import * as access from "../features/access";
import * as datasetsApi from "../features/datasets";
import * as imports from "../features/import";
import * as launch from "../features/launch";
import { placesApi } from "../features/places";
import * as registerApi from "../features/register";
import { staffApi } from "../features/staff";
import * as coreApi from "../lib/apiEndpoints";
import { settle } from "./demoHarness";
import { fixtureKeyStorageKey, fixtureStorageKey, installPageFixture, isMethodPage, pageScenario } from "./pageFixture";
import { demoFingerprint } from "./work";

// The endpoints of lib and of the features that moved out of it, under one name.
const api = { ...coreApi, ...registerApi, ...datasetsApi, ...placesApi, ...staffApi };

// Each test file builds the 12480 sample companies afresh; a busy machine needs the time.
const visit = (address: string) => window.history.replaceState(null, "", address);

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-03-10T09:00:00Z") });
  localStorage.clear();
  sessionStorage.clear();
});

afterEach(() => {
  installDemoServer(null);
  visit("/");
  vi.useRealTimers();
});

describe("scenario from the page", () => {
  it.each([
    ["?fixture=limit", null, "limit", "limit"],
    ["?fixture=off", "demo", null, null],
    ["", "problem", "problem", "problem"],
    ["", "bogus", null, "bogus"],
    ["?fixture=bogus", "empty", "empty", "empty"],
    ["", null, null, null],
  ])("page %j with %j stored gives %j and leaves %j stored", (search, stored, scenario, after) => {
    if (stored !== null) localStorage.setItem(fixtureStorageKey, stored);
    expect(pageScenario(search, localStorage)).toBe(scenario);
    expect(localStorage.getItem(fixtureStorageKey)).toBe(after);
  });

  it.each([
    ["/collect", true],
    ["/collect/detail", true],
    ["/bases", true],
    ["/connection", true],
    ["/collections", false],
    ["/", false],
    ["/registry", false],
    ["/staff", false],
  ])("%s is a method page: %s", (path, expected) => {
    expect(isMethodPage(path)).toBe(expected);
  });
});

describe("installed in the page", () => {
  it("answers through the API client only while a scenario is active", async () => {
    installPageFixture(window);
    visit("/?fixture=demo");
    expect(demoActive()).toBe(true);
    expect(await settle(api.getMe())).toMatchObject({ role: "owner" });
    visit("/registry");
    expect(demoActive()).toBe(true);
    visit("/?fixture=off");
    expect(demoActive()).toBe(false);
    expect(localStorage.getItem(fixtureStorageKey)).toBeNull();
  });

  it("reads the switches and the per-tab test key on every call", async () => {
    installPageFixture(window);
    visit("/?fixture=demo&demo-me=member");
    expect(await settle(api.getMe())).toMatchObject({ role: "member" });
    sessionStorage.setItem(fixtureKeyStorageKey, "not a key");
    const refused = await settle(api.getMe()).catch((e: unknown) => e);
    expect(refused).toBeInstanceOf(ApiError);
    expect((refused as ApiError).status).toBe(401);
  });

  it("gives up a hanging call as cancelled when the caller's signal fires", async () => {
    installPageFixture(window);
    visit("/?fixture=demo&demo-registry=count-slow");
    const controller = new AbortController();
    const call = api.getRegistrySummary({}, controller.signal).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(5000);
    controller.abort();
    const error = (await call) as ApiError;
    expect(error.cancelled).toBe(true);
  });

  it("answers every endpoint function the way it calls", async () => {
    installPageFixture(window);
    visit("/collect/detail?fixture=demo");
    const staged = { source_code: "file", staging_object_id: "stg-1", file_name: "a.xlsx", file_hash: "ab" };
    const pack = { source: { kind: "archive" as const, lead_ids: [] }, caller_ids: [] };
    const calls: [string, () => Promise<unknown>][] = [
      ["getMe", () => api.getMe()],
      ["listAccessKeys", () => access.listAccessKeys()],
      ["createAccessKey", () => access.createAccessKey("Ноутбук")],
      ["revokeAccessKey", () => access.revokeAccessKey(2)],
      ["getOverview", () => api.getOverview()],
      ["getPipeline", () => api.getPipeline()],
      ["getPipeline telegram", () => api.getPipeline("telegram")],
      ["listMethods", () => api.listMethods()],
      ["getSystemStatus", () => api.getSystemStatus()],
      ["getTelegramRuntime", () => api.getTelegramRuntime()],
      ["setTelegramSchedule", () => api.setTelegramSchedule(true)],
      ["getTelegramLogs", () => api.getTelegramLogs(0, 100, "send")],
      ["getRegistryPage", () => api.getRegistryPage({ q: "  ", okved: ["62"], region: ["77"], has_mobile: true }, null)],
      ["getRegistrySummary", () => api.getRegistrySummary({ enrichment_state: ["found"] })],
      ["getOrganization", () => api.getOrganization(1000)],
      ["requestRusprofileDetail", () => api.requestRusprofileDetail(1000)],
      ["lookupOkved", () => api.lookupOkved("", "62")],
      ["lookupRegions", () => api.lookupRegions("моск")],
      ["createDatasetFromFilter", () => api.createDatasetFromFilter("Москва", { region: ["77"], legal_form: null }, "arkvel-filter-x")],
      ["listDatasets", () => api.listDatasets()],
      ["getDataset", () => api.getDataset(301)],
      ["getDatasetMethods", () => api.getDatasetMethods(301)],
      ["previewCampaign", () => launch.previewCampaign(301, "bothub")],
      ["createCampaign", () => launch.createCampaign("Запуск", 301, "bothub")],
      ["listCampaigns", () => api.listCampaigns(null, 100)],
      ["getCampaign", () => launch.getCampaign(7001)],
      ["queueCampaign", () => api.queueCampaign(7001)],
      ["pauseCampaign", () => api.pauseCampaign(5102)],
      ["resumeCampaign", () => api.resumeCampaign(5102)],
      ["cancelCampaign", () => api.cancelCampaign(5103)],
      ["getReviewsSummary", () => api.getReviewsSummary()],
      ["listReviews", () => api.listReviews(null)],
      ["resolveReview", () => api.resolveReview(1001, "resolved", "готово")],
      ["bulkResolveReviews", () => api.bulkResolveReviews("identity_conflict", "разом")],
      ["listImports", () => imports.listImports()],
      ["dryRunImport", () => imports.dryRunImport(staged)],
      ["applyImport", () => imports.applyImport(808, demoFingerprint)],
      ["getImport", () => imports.getImport(900)],
      ["createExport", () => api.createExport("csv", 301)],
      ["getExport", () => api.getExport(700)],
      ["getPlacesOverview", () => api.getPlacesOverview()],
      ["listPlacesTargets", () => api.listPlacesTargets()],
      ["createPlacesTarget", () => api.createPlacesTarget("kazan", "dentistry", "arkvel-places-kazan-dentistry-20260310")],
      ["pausePlacesTarget", () => api.pausePlacesTarget(2)],
      ["resumePlacesTarget", () => api.resumePlacesTarget(2)],
      ["startPlacesRobot", () => api.startPlacesRobot()],
      ["stopPlacesRobot", () => api.stopPlacesRobot()],
      ["getPlacesSummary", () => api.getPlacesSummary(1)],
      ["listPlaces", () => api.listPlaces({ target_id: 1, okrug: "ЦАО", q: " школа " }, null)],
      ["fetchAllPlaces", () => api.fetchAllPlaces({ target_id: 2, phone: "found" })],
      ["bothubHandoff", () => api.bothubHandoff({ target_id: 1, phone: "found" }, [])],
      ["getPlace", () => api.getPlace(10001)],
      ["getPlaceEnrichment", () => api.getPlaceEnrichment(10001)],
      ["enrichPlace", () => api.enrichPlace(10002, "telegram")],
      ["getPlacesPilot", () => api.getPlacesPilot()],
      ["createPlacesExport", () => api.createPlacesExport(1)],
      ["listCities", () => api.listCities()],
      ["listBusinessTypes", () => api.listBusinessTypes()],
      ["getBirthdayCalendar", () => api.getBirthdayCalendar(14)],
      ["getStaffOverview", () => api.getStaffOverview()],
      ["listCallers", () => api.listCallers()],
      ["addCaller", () => api.addCaller({ telegram: "t.me/new_caller_demo", name: "Новенький", max_touches: 20 })],
      ["getCaller", () => api.getCaller(10, "30d")],
      ["updateCaller", () => api.updateCaller(10, { max_touches: 25 })],
      ["reinviteCaller", () => api.reinviteCaller(12)],
      ["pauseCaller", () => api.pauseCaller(11, "обед")],
      ["resumeCaller", () => api.resumeCaller(11)],
      ["blockCaller", () => api.blockCaller(13, "уволился")],
      ["unblockCaller", () => api.unblockCaller(13)],
      ["listCallerTouches", () => api.listCallerTouches(10, "talk")],
      ["previewPacks", () => api.previewPacks({ source: { kind: "places", target_id: 1, phone: "found" }, caller_ids: [10] })],
      [
        "createPacks",
        () => api.createPacks({ ...pack, source: { kind: "dataset", dataset_id: 302 }, name: "База", reason: "Новая" }, "arkvel-staff-x"),
      ],
      ["listPacks", () => api.listPacks({ pool: true })],
      ["transferPack", () => api.transferPack(104, 10)],
      ["closePack", () => api.closePack(105)],
      ["getArchive", () => api.getArchive({ reason: "no_answer", due: true })],
      ["listAlerts", () => api.listAlerts({ state: "open", caller_id: 13 })],
      ["resolveAlert", () => api.resolveAlert(602, "ok")],
      ["listAdmins", () => api.listAdmins()],
      ["addAdmin", () => api.addAdmin("@new_admin_demo")],
      ["disableAdmin", () => api.disableAdmin("new_admin_demo")],
      ["searchStaff", () => api.searchStaff("8 900 080 00 01")],
    ];
    const failed: string[] = [];
    for (const [name, call] of calls) {
      const outcome = await settle(call()).then(
        () => null,
        (e: unknown) => `${name}: ${e instanceof Error ? e.message : String(e)}`,
      );
      if (outcome) failed.push(outcome);
    }
    expect(failed).toEqual([]);
    // What the calls changed shows up afterwards.
    expect(await settle(apiGet("/campaigns/5103"))).toMatchObject({ state: "cancelled" });
    expect((await settle(api.listPlacesTargets())).items.map((t) => t.city_code)).toContain("kazan");
  });
});
