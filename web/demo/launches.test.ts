// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type {
  Campaign,
  CampaignAction,
  CampaignPreview,
  CursorPage,
  Dataset,
  DatasetBuild,
  Organization,
  Overview,
  TaskAccepted,
} from "../lib/records";
import { DemoHarness, errorParts } from "./demoHarness";
import { companyByNumber } from "./registry";

// Each test file builds the 12480 sample companies afresh; a busy machine needs the time.
const start = new Date("2026-03-10T09:00:00Z");

beforeEach(() => {
  vi.useFakeTimers({ now: start });
});

afterEach(() => {
  vi.useRealTimers();
});

const build = (h: DemoHarness, key: string, filter: object = { region: ["77"] }) =>
  h.post<DatasetBuild>("/datasets/from-filter", { name: "Москва", description: null, filter }, key);

const elapsed = () => Date.now() - start.getTime();

describe("dataset builds", () => {
  it("is ready 2200 ms after creation with the matching companies", async () => {
    const h = new DemoHarness();
    const answer = await build(h, "arkvel-filter-a");
    expect(answer.dataset).toMatchObject({ id: 9001, state: "building", member_count: null });
    expect(answer.task).toMatchObject({ accepted: true });
    // Created at 120 ms; a GET asked at t answers with the state at t + 120 ms.
    expect(elapsed()).toBe(120);
    await vi.advanceTimersByTimeAsync(120 + 2200 - 120 - 1 - elapsed());
    const before = h.request("GET", "/datasets/9001");
    await vi.advanceTimersByTimeAsync(1);
    const after = h.request("GET", "/datasets/9001");
    await vi.advanceTimersByTimeAsync(200);
    expect(((await before) as Dataset).state).toBe("building");
    const ready = (await after) as Dataset;
    expect(ready).toMatchObject({ state: "ready" });
    expect(typeof ready.member_count).toBe("number");
    const moscow = await h.get<CursorPage<Organization>>("/registry", { region: ["77"], limit: 500 });
    const inDataset = await h.get<CursorPage<Organization>>("/registry", { dataset_id: 9001, limit: 500 });
    expect(inDataset.items.map((o) => o.id)).toEqual(moscow.items.map((o) => o.id));
  });

  it("answers the same dataset for the same idempotency key", async () => {
    const h = new DemoHarness();
    const first = await build(h, "arkvel-filter-same");
    const again = await build(h, "arkvel-filter-same");
    expect(again.dataset.id).toBe(first.dataset.id);
    expect((await build(h, "arkvel-filter-other")).dataset.id).toBe(first.dataset.id + 1);
  });

  it("fails under demo-launch=failed unless the key is a retry ending in -r and digits", async () => {
    const h = new DemoHarness({ switches: { "demo-launch": "failed" } });
    const failed = await build(h, "arkvel-filter-x");
    const retried = await build(h, "arkvel-filter-x-r1");
    await vi.advanceTimersByTimeAsync(2500);
    expect(await h.get<Dataset>(`/datasets/${failed.dataset.id}`)).toMatchObject({
      state: "failed",
      snapshot_task_state: "terminal_error",
      snapshot_error_code: "worker_lost",
    });
    expect((await h.get<Dataset>(`/datasets/${retried.dataset.id}`)).state).toBe("ready");
  });

  it("answers after 7000 ms and is ready 9200 ms after creation under slow; never under building", async () => {
    const h = new DemoHarness({ switches: { "demo-launch": "slow" } });
    const call = h.request("POST", "/datasets/from-filter", { body: { filter: {} }, key: "k" });
    expect(await h.stillPending(call, 7119)).toBe(true);
    expect(await h.stillPending(call, 1)).toBe(false);
    expect(((await call) as DatasetBuild).dataset.state).toBe("building");
    // Created at 120 ms, once the first wait was over; a GET answers 120 ms after it is asked.
    await vi.advanceTimersByTimeAsync(120 + 9200 - 120 - 1 - elapsed());
    const before = h.request("GET", "/datasets/9001");
    await vi.advanceTimersByTimeAsync(1);
    const after = h.request("GET", "/datasets/9001");
    await vi.advanceTimersByTimeAsync(200);
    expect(((await before) as Dataset).state).toBe("building");
    expect(((await after) as Dataset).state).toBe("ready");

    h.switches.set("demo-launch", "building");
    const never = await build(h, "k3");
    await vi.advanceTimersByTimeAsync(3600000);
    expect((await h.get<Dataset>(`/datasets/${never.dataset.id}`)).state).toBe("building");
  });

  it("fails the build with 500 under error", async () => {
    const h = new DemoHarness({ switches: { "demo-launch": "error" } });
    const error = await h.failure(h.request("POST", "/datasets/from-filter", { body: { filter: {} }, key: "k" }));
    expect(errorParts(error)).toEqual({ status: 500, code: null, detail: "internal server error" });
  });
});

// Companies 1170 (÷13, ÷9), 1179 (÷9), 1180 and 1183 (÷13).
const chosen = [1170, 1179, 1180, 1183];
const searchedStates = ["found", "email_only", "review", "pending"];

async function readyDataset(h: DemoHarness, ids = chosen) {
  const { dataset } = await build(h, `ids-${ids.join("-")}`, { organization_ids: ids });
  await vi.advanceTimersByTimeAsync(2300);
  return dataset.id;
}

const preview = (h: DemoHarness, datasetId: number, method: string) =>
  h.post<CampaignPreview>("/campaigns/preview", { dataset_id: datasetId, method_code: method, skip_found_elsewhere: true });

describe("launch previews", () => {
  it("counts people, missing keys and what is left by the sample rules", async () => {
    const h = new DemoHarness();
    const id = await readyDataset(h);
    const eligible = chosen.filter((n) => n % 13 !== 0);
    const people = (n: number) => (n % 9 === 0 ? 2 : 1);
    const already = eligible
      .filter((n) => searchedStates.includes(companyByNumber(n)?.org.enrichment_state ?? ""))
      .reduce((sum, n) => sum + people(n), 0);
    const remaining = eligible.reduce((sum, n) => sum + people(n), 0) - already;
    const dukhless = await preview(h, id, "telegram");
    expect(dukhless).toMatchObject({
      companies_total: 4,
      companies_without_key: 2,
      unique_people: 6,
      missing_required_key: 3,
      eligible_people: 3,
      already_searched: already,
      remaining_people: remaining,
      queue_ahead: 88,
      estimated_seconds: 86400 * Math.max(1, Math.ceil((88 + remaining) / 75)),
      large_launch: false,
      large_launch_threshold: 5000,
    });
    const bothub = await preview(h, id, "bothub");
    expect(bothub).toMatchObject({ estimated_seconds: remaining, estimated_cost: String(remaining), balance: "8379", warnings: [] });
  });

  it("answers Dukhless after 900 ms and BotHub after 500 ms", async () => {
    const h = new DemoHarness();
    const id = await readyDataset(h);
    for (const [method, ms] of [
      ["telegram", 900],
      ["bothub", 500],
    ] as const) {
      const call = h.request("POST", "/campaigns/preview", { body: { dataset_id: id, method_code: method } });
      expect(await h.stillPending(call, 120 + ms - 1)).toBe(true);
      expect(await h.stillPending(call, 1)).toBe(false);
    }
  });

  it.each([
    ["large", {}, { companies_total: 7540, remaining_people: 6200, large_launch: true }],
    ["nobody", {}, { companies_without_key: 4, eligible_people: 0, remaining_people: 0 }],
  ])("under demo-launch=%s", async (mode, _, expected) => {
    const h = new DemoHarness({ switches: { "demo-launch": mode } });
    const id = await readyDataset(h);
    expect(await preview(h, id, "telegram")).toMatchObject(expected);
  });

  it("warns of an insufficient BotHub balance in the problem scenario", async () => {
    const h = new DemoHarness({ scenario: "problem" });
    const id = await readyDataset(h, [1180, 1181, 1182]);
    const answer = await preview(h, id, "bothub");
    expect(answer.balance).toBe("0");
    expect(answer.warnings).toEqual(answer.remaining_people > 0 ? ["insufficient_balance"] : []);
  });

  it("never answers under hang-preview; refuses a dataset still building", async () => {
    const h = new DemoHarness();
    const { dataset } = await build(h, "fresh");
    const error = await h.failure(h.request("POST", "/campaigns/preview", { body: { dataset_id: dataset.id, method_code: "bothub" } }));
    expect(errorParts(error)).toMatchObject({ status: 409, detail: "Dataset is not ready" });
    h.switches.set("demo-launch", "hang-preview");
    expect(await h.stillPending(h.request("POST", "/campaigns/preview", { body: { dataset_id: 301, method_code: "bothub" } }), 60000)).toBe(
      true,
    );
  });
});

async function draft(h: DemoHarness, datasetId: number, method = "bothub") {
  return h.post<Campaign>("/campaigns", { name: "Запуск", dataset_id: datasetId, method_code: method, skip_found_elsewhere: true });
}

describe("drafts and queueing", () => {
  it("makes a draft for the people left, queues it, and it runs", async () => {
    const h = new DemoHarness();
    const launch = await draft(h, 301);
    expect(launch).toMatchObject({ id: 7001, state: "draft" });
    const queued = await h.post<TaskAccepted>("/campaigns/7001/queue", { confirm_large: false });
    expect(queued).toMatchObject({ accepted: true, state: "queued" });
    expect((await h.get<Campaign>("/campaigns/7001")).state).toBe("queued");
    await vi.advanceTimersByTimeAsync(6000);
    const running = await h.get<Campaign>("/campaigns/7001");
    expect(running.state).toBe("running");
    expect(running.progress.done_count).toBeGreaterThan(0);
    await vi.advanceTimersByTimeAsync((launch.estimated_unique_people ?? 0) * 250 + 1000);
    expect((await h.get<Campaign>("/campaigns/7001")).state).toBe("complete");
    const again = await h.failure(h.request("POST", "/campaigns/7001/queue", { body: { confirm_large: false } }));
    expect(errorParts(again)).toMatchObject({ status: 409, detail: "Only draft campaigns can be queued" });
  });

  it("asks to confirm more than 5000 people", async () => {
    const h = new DemoHarness({ switches: { "demo-launch": "large" } });
    const id = await readyDataset(h);
    await draft(h, id);
    const refused = await h.failure(h.request("POST", "/campaigns/7001/queue", { body: { confirm_large: false } }));
    expect(errorParts(refused)).toEqual({
      status: 409,
      code: null,
      detail: "large_launch_confirmation_required: 6200 people exceed 5000",
    });
    expect(refused.message).toBe("Большой запуск: нужно подтверждение");
    expect(await h.post<TaskAccepted>("/campaigns/7001/queue", { confirm_large: true })).toMatchObject({ state: "queued" });
  });

  it("refuses without confirmation under demo-meth=large whatever the size", async () => {
    const h = new DemoHarness({ switches: { "demo-meth": "large" } });
    await draft(h, 301);
    const refused = await h.failure(h.request("POST", "/campaigns/7001/queue", { body: {} }));
    expect(refused.detail).toBe("large_launch_confirmation_required: 6200 people exceed 5000");
  });

  it("fails queueing with 500 after 300 ms under queue-error, and the draft stays", async () => {
    const h = new DemoHarness({ switches: { "demo-launch": "queue-error" } });
    await draft(h, 301);
    const call = h.request("POST", "/campaigns/7001/queue", { body: {} });
    expect(await h.stillPending(call, 419)).toBe(true);
    expect(errorParts(await h.failure(call))).toMatchObject({ status: 500 });
    expect((await h.get<Campaign>("/campaigns/7001")).state).toBe("draft");
  });

  it("queues on the server but answers a time-out after 900 ms under timeout", async () => {
    const h = new DemoHarness({ switches: { "demo-launch": "timeout" } });
    await draft(h, 301);
    const call = h.request("POST", "/campaigns/7001/queue", { body: {} });
    expect(await h.stillPending(call, 1019)).toBe(true);
    const error = await h.failure(call);
    expect(error.slow).toBe(true);
    // Reconciliation finds the launch queued.
    expect((await h.get<Campaign>("/campaigns/7001")).state).toBe("queued");
  });

  it("cancels a live launch once; a finished one answers 409", async () => {
    const h = new DemoHarness();
    const cancelled = await h.post<CampaignAction>("/campaigns/5101/cancel", { reason: "x", confirmation: "CANCEL" });
    expect(cancelled.campaign.state).toBe("cancelled");
    for (const id of [5101, 5104, 5106]) {
      const error = await h.failure(h.request("POST", `/campaigns/${id}/cancel`, { body: { confirmation: "CANCEL" } }));
      expect(errorParts(error)).toMatchObject({ status: 409, detail: "Campaign is already finished" });
    }
    const overview = await h.get<Overview>("/overview");
    expect(overview.launches.map((l) => l.id)).not.toContain(5101);
  });

  it("pauses and resumes with the confirmation word, remembered on the method pages' overview", async () => {
    const h = new DemoHarness();
    await h.post("/campaigns/5102/pause");
    expect((await h.get<Overview>("/overview")).launches.find((l) => l.id === 5102)?.state).toBe("paused");
    h.methodPage = false;
    expect((await h.get<Overview>("/overview")).launches.find((l) => l.id === 5102)?.state).toBe("running");
    const refused = await h.failure(h.request("POST", "/campaigns/5102/resume", { body: { reason: "x" } }));
    expect(errorParts(refused)).toMatchObject({ status: 422, detail: "Confirmation RESUME is required" });
    await h.post("/campaigns/5102/resume", { reason: "x", confirmation: "RESUME" });
    h.methodPage = true;
    expect((await h.get<Overview>("/overview")).launches.find((l) => l.id === 5102)?.state).toBe("running");
  });

  it("holds BotHub launches back as queued without progress under fresh, and adds two under bothub-many", async () => {
    const fresh = new DemoHarness({ switches: { "demo-bothub": "fresh" } });
    const launches = (await fresh.get<Overview>("/overview")).launches.filter((l) => l.method_code === "bothub");
    expect(launches.every((l) => l.state === "queued" && l.done === 0)).toBe(true);
    const bothub = (await fresh.get<Overview>("/overview")).methods.find((m) => m.code === "bothub");
    expect(bothub).toMatchObject({ state: "idle", queue_count: 0 });
    const many = new DemoHarness({ switches: { "demo-dash": "bothub-many" } });
    const states = (await many.get<Overview>("/overview")).launches.filter((l) => l.id > 5200).map((l) => l.state);
    expect(states).toEqual(["paused", "queued"]);
  });
});
