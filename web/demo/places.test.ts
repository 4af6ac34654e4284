// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type {
  HandoffResult,
  PilotRun,
  PlaceEnrichment,
  PlaceRow,
  PlacesOverview,
  PlacesPage,
  PlacesSummary,
  PlacesTarget,
} from "../lib/records";
import { DemoHarness, errorParts } from "./demoHarness";

// Each test file builds the 12480 sample companies afresh; a busy machine needs the time.
const start = new Date("2026-03-10T09:00:00Z");

beforeEach(() => {
  vi.useFakeTimers({ now: start });
});

afterEach(() => {
  vi.useRealTimers();
});

const elapsed = () => Date.now() - start.getTime();

async function allPlaces(h: DemoHarness, query: Record<string, string | number>): Promise<PlaceRow[]> {
  const rows: PlaceRow[] = [];
  let cursor: string | null = null;
  do {
    const page: PlacesPage = await h.get<PlacesPage>("/places", { ...query, cursor, limit: 200 });
    rows.push(...page.items);
    cursor = page.next_cursor;
  } while (cursor !== null);
  return rows;
}

// A place with an INN, not closed, outside every fifth and eleventh.
const plain = (rows: PlaceRow[], test: (row: PlaceRow) => boolean = () => true) =>
  rows.find((r) => r.inn !== null && r.id % 5 !== 0 && r.id % 11 !== 0 && r.id % 4 !== 0 && test(r)) as PlaceRow;

async function statesAt(h: DemoHarness, placeId: number, moments: readonly number[]): Promise<PlaceEnrichment[]> {
  const calls: Promise<unknown>[] = [];
  for (const at of moments) {
    await vi.advanceTimersByTimeAsync(at - 120 - elapsed());
    calls.push(h.request("GET", `/places/${placeId}/enrichment`));
  }
  await vi.advanceTimersByTimeAsync(200);
  return (await Promise.all(calls)) as PlaceEnrichment[];
}

const methodState = (enrichment: PlaceEnrichment | undefined, code: string) =>
  enrichment?.methods.find((m) => m.method_code === code)?.state;

describe("generated places", () => {
  it("numbers each target's places and generates them the same on every run", async () => {
    const h = new DemoHarness();
    const rows = await allPlaces(h, { target_id: 1 });
    expect(rows).toHaveLength(640);
    expect(rows.map((r) => r.id)).toEqual(rows.map((_, i) => 10000 + i + 1));
    const again = await allPlaces(new DemoHarness(), { target_id: 1 });
    expect(again.map((r) => [r.title, r.director?.fio, r.rating])).toEqual(rows.map((r) => [r.title, r.director?.fio, r.rating]));
    const schoolKinds = ["general", "family", "exam", "language", "tutoring", "development", "other"];
    expect(rows.every((r) => schoolKinds.includes(r.subtype ?? ""))).toBe(true);
    expect(rows.every((r) => Number(r.rating) >= 3.5 && Number(r.rating) <= 4.9 && Number.isInteger(Number(r.rating) * 10))).toBe(true);
    const districted = rows.filter((r) => r.district !== null).length / rows.length;
    expect(districted).toBeGreaterThan(0.93);
    expect((await allPlaces(h, { target_id: 3 })).every((r) => r.district === null)).toBe(true);
  });

  it("builds the call reason from the place's own figures", async () => {
    const rows = await allPlaces(new DemoHarness(), { target_id: 2 });
    for (const row of rows) {
      const reasons = row.call_reason?.split("; ") ?? [];
      expect(reasons.includes("рейтинг ниже 4,5")).toBe(Number(row.rating) < 4.5);
      expect(reasons.includes("карточка не подтверждена владельцем")).toBe(row.verified_owner === false);
      expect(reasons.includes("не отвечают на отзывы")).toBe(Number(row.reply_share) < 0.2 && (row.reviews_count ?? 0) >= 5);
    }
  });

  it("gives map cards, sites and chats in the shapes the shell opens", async () => {
    const h = new DemoHarness();
    const rows = [...(await allPlaces(h, { target_id: 1 })), ...(await allPlaces(h, { target_id: 3 }))];
    const yandexCard = /^https:\/\/yandex\.ru\/maps\/org\/[a-z0-9._~-]{1,300}\/\d{1,20}\/$/;
    const twogisCard = /^https:\/\/2gis\.ru\/[a-z0-9_-]{1,60}\/firm\/\d{5,30}(_[A-Za-z0-9]{1,60})?$/;
    const chat = /^https:\/\/(wa\.me\/\d{10,15}|t\.me\/\+\d{10,15})$/;
    for (const row of rows) {
      expect(row.yandex_url).toMatch(yandexCard);
      if (row.twogis_url !== null) expect(row.twogis_url).toMatch(twogisCard);
      if (row.site_url !== null) expect(row.site_url).toMatch(/^https:\/\/[a-z0-9-]+\.example\/$/);
      for (const messenger of row.messengers) expect(messenger.href).toMatch(chat);
    }
    expect(rows.some((row) => row.twogis_url?.startsWith("https://2gis.ru/spb/firm/"))).toBe(true);
    expect(rows.some((row) => row.messengers.length > 0)).toBe(true);
  });
});

describe("lookups on a place", () => {
  it("runs BotHub: queued for 1500 ms, running until 4000 ms, then found", async () => {
    const h = new DemoHarness();
    const place = plain(await allPlaces(h, { target_id: 1 }));
    const started = await h.post<PlaceEnrichment>(`/places/${place.id}/enrich`, { method_code: "bothub" });
    expect(methodState(started, "bothub")).toBe("queued");
    const s = elapsed();
    const states = await statesAt(h, place.id, [s + 1499, s + 1500, s + 3999, s + 4000]);
    expect(states.map((e) => methodState(e, "bothub"))).toEqual(["queued", "running", "running", "found"]);
    expect(states[3]?.contacts.some((c) => c.kind === "mobile_phone" && c.source === "bothub")).toBe(true);
  });

  it("answers no_data for every fourth place", async () => {
    const h = new DemoHarness();
    const place = (await allPlaces(h, { target_id: 1 })).find((r) => r.inn && r.id % 4 === 0 && r.id % 5 !== 0 && r.id % 11 !== 0);
    if (!place) throw new Error("no place of that kind in the demo world");
    await h.post(`/places/${place.id}/enrich`, { method_code: "bothub" });
    await vi.advanceTimersByTimeAsync(4000);
    expect(methodState(await h.get(`/places/${place.id}/enrichment`), "bothub")).toBe("no_data");
  });

  it("runs Dukhless: queued until 15000 ms, running until 18000 ms, then found", async () => {
    const h = new DemoHarness();
    const place = plain(await allPlaces(h, { target_id: 1 }));
    await h.post(`/places/${place.id}/enrich`, { method_code: "telegram" });
    const s = elapsed();
    const states = await statesAt(h, place.id, [s + 14999, s + 15000, s + 17999, s + 18000]);
    expect(states.map((e) => methodState(e, "telegram"))).toEqual(["queued", "running", "running", "found"]);
  });

  it("holds every fifth place for its head's INN for 3000 ms, then counts the timings from there", async () => {
    const h = new DemoHarness();
    const place = (await allPlaces(h, { target_id: 1 })).find((r) => r.inn && r.id % 5 === 0 && r.id % 11 !== 0) as PlaceRow;
    const before = await h.get<PlaceEnrichment>(`/places/${place.id}/enrichment`);
    expect(before.head_inn).toBe("waiting");
    const started = await h.post<PlaceEnrichment>(`/places/${place.id}/enrich`, { method_code: "bothub" });
    expect(started.egrul_wait_until).toBe(new Date(Date.now() + 3000).toISOString());
    const s = elapsed();
    const states = await statesAt(h, place.id, [s + 2999, s + 3000, s + 4499, s + 4500, s + 7000]);
    expect(states.map((e) => methodState(e, "bothub"))).toEqual(["waiting_head_inn", "queued", "queued", "running", "found"]);
    expect(states.map((e) => e.head_inn)).toEqual(["waiting", "ready", "ready", "ready", "ready"]);
  });

  it.each([
    ["every eleventh place", (r: PlaceRow) => r.inn !== null && r.id % 11 === 0, "no_head_inn", "missing"],
    ["a place without INN", (r: PlaceRow) => r.inn === null, "no_inn", "no_inn"],
  ])("blocks %s", async (_, pick, reason, headInn) => {
    const h = new DemoHarness();
    const place = (await allPlaces(h, { target_id: 1 })).find(pick) as PlaceRow;
    const answer = await h.post<PlaceEnrichment>(`/places/${place.id}/enrich`, { method_code: "bothub" });
    expect(answer.head_inn).toBe(headInn);
    expect(answer.methods.every((m) => !m.available && m.blocked_reason === reason && m.state === "none")).toBe(true);
  });

  it("blocks BotHub under bothub-paused and holds Dukhless until 09:40 next day under enrich-limit", async () => {
    const h = new DemoHarness({ switches: { "demo-collect": "bothub-paused" } });
    const place = plain(await allPlaces(h, { target_id: 1 }));
    const blocked = await h.get<PlaceEnrichment>(`/places/${place.id}/enrichment`);
    expect(blocked.methods.find((m) => m.method_code === "bothub")).toMatchObject({ available: false, blocked_reason: "method_paused" });
    h.switches.set("demo-collect", "enrich-limit");
    const held = await h.post<PlaceEnrichment>(`/places/${place.id}/enrich`, { method_code: "telegram" });
    // 09:00 UTC is 12:00 in Moscow; next day 09:40 Moscow is 06:40 UTC.
    expect(held.methods.find((m) => m.method_code === "telegram")).toMatchObject({
      state: "queued",
      eta_at: "2026-03-11T06:40:18.000Z",
    });
  });

  it("refuses an unknown method with 422 and an unknown place with 404", async () => {
    const h = new DemoHarness();
    expect(errorParts(await h.failure(h.request("POST", "/places/10001/enrich", { body: { method_code: "x" } })))).toMatchObject({
      status: 422,
      detail: "Unknown method",
    });
    expect(errorParts(await h.failure(h.request("GET", "/places/10999")))).toMatchObject({ status: 404, detail: "Place not found" });
  });
});

describe("targets", () => {
  it("creates a target once per key and refuses a second one for the same pair", async () => {
    const h = new DemoHarness();
    const body = { city_code: "kazan", business_type_code: "dentistry", priority: 100 };
    const created = await h.post<PlacesTarget>("/places/targets", body, "arkvel-places-kazan-dentistry-20260310");
    expect(created).toMatchObject({ id: 100, state: "active", counts: { places: 0 } });
    expect((await h.post<PlacesTarget>("/places/targets", body, "arkvel-places-kazan-dentistry-20260310")).id).toBe(100);
    const twice = await h.failure(h.request("POST", "/places/targets", { body, key: "other" }));
    expect(errorParts(twice)).toEqual({ status: 409, code: null, detail: "Places target already exists" });
    expect(twice.message).toBe("Такой сбор уже есть");
    const unknown = await h.failure(h.request("POST", "/places/targets", { body: { city_code: "x", business_type_code: "dentistry" } }));
    expect(errorParts(unknown)).toMatchObject({ status: 422, detail: "Unknown city or business type" });
  });

  it("pauses a target and resumes it only with RESUME", async () => {
    const h = new DemoHarness();
    await h.post("/places/targets/1/pause");
    const state = async () => (await h.get<{ items: PlacesTarget[] }>("/places/targets")).items.find((t) => t.id === 1)?.state;
    expect(await state()).toBe("paused");
    const refused = await h.failure(h.request("POST", "/places/targets/1/resume", { body: { reason: "x" } }));
    expect(errorParts(refused)).toMatchObject({ status: 422, detail: "Confirmation RESUME is required" });
    await h.post("/places/targets/1/resume", { reason: "x", confirmation: "RESUME" });
    expect(await state()).toBe("active");
  });
});

describe("places list, summary and hand-off", () => {
  it("filters by phone state and kind, with the counts on the first page only", async () => {
    const h = new DemoHarness();
    const all = await allPlaces(h, { target_id: 1 });
    const first = await h.get<PlacesPage>("/places", { target_id: 1, phone: "found", phone_kind: "mobile" });
    const found = all.filter((r) => r.director?.phone);
    expect(first.counts).toMatchObject({
      scope: 640,
      matched: found.filter((r) => r.director?.phone_kind === "mobile").length,
      phone_found: found.length,
      phone_mobile: found.filter((r) => r.director?.phone_kind === "mobile").length,
      rating_below: all.filter((r) => Number(r.rating) < 4.8).length,
    });
    expect(first.items.every((r) => r.director?.phone_kind === "mobile")).toBe(true);
    const next = await h.get<PlacesPage>("/places", { target_id: 1, phone: "found", cursor: first.next_cursor });
    expect(next.counts).toBeUndefined();
    const low = await allPlaces(h, { target_id: 1, rating_below: 4 });
    expect(low.every((r) => Number(r.rating) < 4)).toBe(true);
  });

  it("sums places per okrug and district in order, the rest unassigned", async () => {
    const h = new DemoHarness();
    const summary = await h.get<PlacesSummary>("/places/summary", { target_id: 1 });
    const shorts = summary.okrugs.map((o) => o.short);
    expect(shorts).toEqual([...shorts].sort((a, b) => a.localeCompare(b, "ru")));
    for (const okrug of summary.okrugs) {
      const names = okrug.districts.map((d) => d.name);
      expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b, "ru")));
      expect(okrug.counts.places).toBe(okrug.districts.reduce((sum, d) => sum + d.counts.places, 0));
    }
    const total = summary.okrugs.reduce((sum, o) => sum + o.counts.places, 0) + summary.unassigned.places;
    expect(total).toBe(640);
    const spb = await h.get<PlacesSummary>("/places/summary", { target_id: 3 });
    expect(spb.okrugs).toEqual([]);
    expect(spb.unassigned.places).toBe(280);
    expect(errorParts(await h.failure(h.request("GET", "/places/summary", { query: { target_id: 77 } })))).toMatchObject({
      status: 404,
      detail: "Target not found",
    });
  });

  it("sorts a hand-off into ready and the reasons it cannot go", async () => {
    const h = new DemoHarness();
    const rows = await allPlaces(h, { target_id: 1 });
    const pick = [
      rows.find((r) => r.inn === null),
      rows.find((r) => r.inn && r.id % 11 === 0),
      rows.find((r) => r.inn && r.id % 5 === 0 && r.id % 11 !== 0),
      plain(rows),
    ].map((r) => r?.id);
    const answer = await h.post<HandoffResult>("/places/bothub-handoff", { target_id: 1, place_ids: pick });
    expect(answer).toMatchObject({ places: 4, without_inn: 1, without_head_inn: 1, waiting_head_inn: 1, ready: 1 });
    expect(answer.organization_ids).toHaveLength(1);
    const whole = await h.post<HandoffResult>("/places/bothub-handoff", { target_id: 1, place_ids: [], phone: "found" });
    expect(whole.places).toBe(rows.filter((r) => r.director?.phone).length);
  });
});

describe("robot and overview", () => {
  it.each([
    ["demo", {}, "running", null],
    ["demo", { "demo-collect": "captcha" }, "paused", "yandex_captcha"],
    ["demo", { "demo-collect": "budget" }, "paused", "budget_day"],
    ["demo", { "demo-collect": "unreachable" }, "paused", "llm_unreachable"],
    ["limit", {}, "paused", "daily_quota"],
    ["problem", {}, "paused", "llm_credits"],
    ["empty", {}, "disabled", null],
    ["demo", { "demo-collect": "done" }, "idle", null],
  ] as const)("scenario %s with %j: robot %s (%s)", async (scenario, switches, state, reason) => {
    const h = new DemoHarness({ scenario, switches });
    const overview = await h.get<PlacesOverview>("/places/overview");
    expect(overview.robot).toMatchObject({ state, pause_reason: reason });
    const paused = overview.resources.filter((r) => r.state === "paused");
    expect(paused.map((r) => r.reason)).toEqual(reason && reason !== "daily_quota" ? [reason] : []);
    expect(overview.today).toMatchObject({ daily_quota: 400, daily_usd_limit: "2.00" });
    expect(overview.month.monthly_usd_limit).toBe("50.00");
    expect(overview.key.limit_usd).toBe("5.00");
  });

  it("shows one finished target under done, and starts the robot in the empty scenario", async () => {
    const done = await new DemoHarness({ switches: { "demo-collect": "done" } }).get<{ items: PlacesTarget[] }>("/places/targets");
    expect(done.items.map((t) => [t.state, t.work_left])).toEqual([["done", 0]]);
    const h = new DemoHarness({ scenario: "empty" });
    expect(await h.post("/places/robot/start")).toEqual({ enabled: true, continuous: true, state: "idle" });
    expect((await h.get<PlacesOverview>("/places/overview")).robot.enabled).toBe(true);
  });

  it.each([
    [undefined, ["done"]],
    ["pilot-queued", ["queued", "done"]],
    ["pilot-running", ["running", "done"]],
  ])("lists the model-comparison runs under %s", async (mode, states) => {
    const h = new DemoHarness({ switches: mode ? { "demo-collect": mode } : {} });
    expect((await h.get<{ runs: PilotRun[] }>("/places/pilot")).runs.map((r) => r.state)).toEqual(states);
  });
});
