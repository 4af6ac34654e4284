// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type {
  CursorPage,
  DatasetMethodRow,
  ExportTask,
  Overview,
  ImportRun,
  PlacesTarget,
  ReviewItem,
  ReviewSummary,
  TaskAccepted,
  TelegramRuntime,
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

// The answers of GETs that land exactly at the given moments (ms after the
// start); a GET answers 120 ms after it is asked.
async function answersAt<T>(h: DemoHarness, path: string, moments: readonly number[]): Promise<T[]> {
  const calls: Promise<unknown>[] = [];
  for (const at of moments) {
    await vi.advanceTimersByTimeAsync(at - 120 - elapsed());
    calls.push(h.request("GET", path));
  }
  await vi.advanceTimersByTimeAsync(200);
  return (await Promise.all(calls)) as T[];
}

describe("Dukhless schedule", () => {
  it("starts for 2500 ms, then runs with a send at every 47th second; off stops it", async () => {
    const h = new DemoHarness({ scenario: "problem" });
    expect((await h.get<TelegramRuntime>("/telegram/runtime/status")).live.phase).toBe("problem");
    await h.post("/telegram/runtime/schedule", { enabled: true });
    const switchedOn = elapsed();
    const [starting, running] = await answersAt<TelegramRuntime>(h, "/telegram/runtime/status", [switchedOn + 2499, switchedOn + 2500]);
    expect(starting?.live).toMatchObject({ phase: "starting", pause_reason: "starting" });
    if (!running) throw new Error("no answer");
    expect(running.live.phase).toBe("running");
    const answeredAt = start.getTime() + switchedOn + 2500;
    const next = Date.parse(running.live.next_send_at ?? "");
    expect(next % 47000).toBe(0);
    expect(next - answeredAt).toBeGreaterThanOrEqual(0);
    expect(next - answeredAt).toBeLessThan(47000);
    expect(running.live.eta_seconds).toBe(running.live.queue * 47);
    await h.post("/telegram/runtime/schedule", { enabled: false });
    expect((await h.get<TelegramRuntime>("/telegram/runtime/status")).live.phase).toBe("stopped");
  });

  it("is shown only on the method pages; elsewhere the sample stands", async () => {
    const h = new DemoHarness({ scenario: "problem", methodPage: false });
    await h.post("/telegram/runtime/schedule", { enabled: false });
    expect((await h.get<TelegramRuntime>("/telegram/runtime/status")).live.phase).toBe("problem");
    h.methodPage = true;
    expect((await h.get<TelegramRuntime>("/telegram/runtime/status")).live.phase).toBe("stopped");
  });

  it("names the reconcile pause reason in the problem scenario under demo-meth=reconcile", async () => {
    const h = new DemoHarness({ scenario: "problem", switches: { "demo-meth": "reconcile" } });
    expect((await h.get<TelegramRuntime>("/telegram/runtime/status")).live.pause_reason).toBe("reconcile_required");
  });
});

describe("review queue", () => {
  it("pages a group's items by id, at most 120, with the open count as total", async () => {
    const h = new DemoHarness();
    const ids: number[] = [];
    let cursor: string | null = null;
    let total: number | null | undefined;
    do {
      const page: CursorPage<ReviewItem> = await h.get("/reviews", {
        reason_code: "telegram_timeout",
        cursor,
        limit: 50,
        include_total: cursor === null,
      });
      if (cursor === null) total = page.total;
      ids.push(...page.items.map((i) => i.id));
      cursor = page.next_cursor;
    } while (cursor !== null);
    expect(total).toBe(164);
    expect(ids).toHaveLength(120);
    expect([...ids].sort((a, b) => a - b)).toEqual(ids);
  });

  it("remembers resolved items and groups, lowering the counts", async () => {
    const h = new DemoHarness();
    const before = await h.get<ReviewSummary>("/reviews/summary");
    expect(before.groups).toHaveLength(8);
    expect(before.open_jobs).toBe(Math.round(0.75 * before.open_items));
    const first = (await h.get<CursorPage<ReviewItem>>("/reviews", { reason_code: "identity_conflict" })).items[0];
    if (!first) throw new Error("no review item to resolve");
    await h.post(`/reviews/${first.id}/resolve`, { action: "resolved", resolution: "ok" });
    await h.post("/reviews/bulk-resolve", {
      reason_code: "report_fetch_failed",
      resolution: "x",
      action: "dismissed",
      confirmation: "RESOLVE_ALL",
    });
    const after = await h.get<ReviewSummary>("/reviews/summary");
    const count = (summary: ReviewSummary, code: string) => summary.groups.find((g) => g.reason_code === code)?.open_count;
    expect(count(after, "identity_conflict")).toBe((count(before, "identity_conflict") ?? 0) - 1);
    expect(count(after, "report_fetch_failed")).toBe(0);
    expect(after.open_items).toBe(before.open_items - 1 - (count(before, "report_fetch_failed") ?? 0));
    expect(after.open_jobs).toBe(Math.round(0.75 * after.open_items));
    const listed = await h.get<CursorPage<ReviewItem>>("/reviews", { reason_code: "identity_conflict" });
    expect(listed.items.map((i) => i.id)).not.toContain(first.id);
  });

  it.each([
    ["/reviews/999999/resolve", { action: "resolved", resolution: "" }, 404],
    ["/reviews/2001/resolve", { action: "maybe" }, 422],
    ["/reviews/bulk-resolve", { reason_code: "identity_conflict" }, 422],
  ])("POST %s %j fails with %i", async (path, body, status) => {
    const h = new DemoHarness();
    expect((await h.failure(h.request("POST", path, { body }))).status).toBe(status);
  });
});

describe("imports", () => {
  it("runs a dry run queued for 1200 ms, running until 3200 ms, then complete; apply inherits", async () => {
    const h = new DemoHarness();
    const { import_run_id: id } = await h.post<{ import_run_id: number }>("/imports/dry-run", {
      source_code: "file",
      staging_object_id: "stg-1",
      file_name: "клиенты.xlsx",
      file_hash: "abc",
    });
    expect(id).toBe(900);
    const created = elapsed();
    const runs = await answersAt<ImportRun>(
      h,
      `/imports/${id}`,
      [1199, 1200, 3199, 3200].map((at) => created + at),
    );
    expect(runs.map((r) => r.state)).toEqual(["queued", "running", "running", "complete"]);
    const done = await h.get<ImportRun>(`/imports/${id}`);
    expect(done).toMatchObject({ new_count: 128, updated_count: 14, duplicate_count: 6, conflict_count: 2, quarantined_count: 3 });
    expect(done.decision_fingerprint).toMatch(/^[0-9a-f]{64}$/);

    const mismatch = await h.failure(
      h.request("POST", "/imports/apply", { body: { preview_run_id: id, decision_fingerprint: "0".repeat(64), confirmation: "APPLY" } }),
    );
    expect(mismatch.status).toBe(409);
    const applied = await h.post<{ import_run_id: number }>("/imports/apply", {
      preview_run_id: id,
      decision_fingerprint: done.decision_fingerprint,
      confirmation: "APPLY",
    });
    await vi.advanceTimersByTimeAsync(3300);
    const apply = await h.get<ImportRun>(`/imports/${applied.import_run_id}`);
    expect(apply).toMatchObject({ mode: "apply", parent_run_id: id, state: "complete", new_count: 128, decision_fingerprint: null });
    const list = await h.get<ImportRun[]>("/imports", { limit: 50 });
    expect(list.map((r) => r.id)).toEqual([901, 900, 809, 808, 807, 806, 805, 804, 803, 802, 801]);
  });
});

describe("exports", () => {
  it.each([
    ["xlsx", ["profiles.xlsx"]],
    ["csv", ["contacts.csv"]],
    ["jsonl", ["profiles.jsonl"]],
    ["all", ["profiles.xlsx", "contacts.csv", "profiles.jsonl"]],
  ])("a %s export runs 2200 ms, then holds its files", async (format, files) => {
    const h = new DemoHarness();
    const task = await h.post<TaskAccepted>("/exports", { format, dataset_id: null });
    expect(task).toEqual({ accepted: true, task_id: 700, state: "queued" });
    const created = elapsed();
    const [running, done] = await answersAt<ExportTask>(h, "/exports/700", [created + 2199, created + 2200]);
    expect(running?.state).toBe("running");
    if (!done) throw new Error("no answer");
    expect(done).toMatchObject({ state: "complete", files });
    expect(typeof done.export_id).toBe("string");
    expect(Object.keys(done.row_counts)).toEqual(files.map((f) => f.split(".")[1]));
    expect(Object.values(done.row_counts).every((n) => n === 412)).toBe(true);
  });

  it("counts a target's places in a places export and reports a cut sheet under xlsx-cut", async () => {
    const h = new DemoHarness({ switches: { "demo-meth": "xlsx-cut" } });
    const target = (await h.get<{ items: PlacesTarget[] }>("/places/targets")).items[0];
    await h.post("/places/exports", { target_id: target?.id });
    await vi.advanceTimersByTimeAsync(2300);
    const done = await h.get<ExportTask>("/exports/700");
    expect(done.files).toEqual(["places.xlsx"]);
    expect(done.row_counts).toEqual({ xlsx: target?.counts.places, xlsx_truncated_sheets: 1 });
    expect(errorParts(await h.failure(h.request("GET", "/exports/999")))).toMatchObject({ status: 404 });
  });
});

describe("demo-meth=hang", () => {
  it("leaves every GET on a method page unanswered, but not /me or another page", async () => {
    const h = new DemoHarness({ switches: { "demo-meth": "hang" } });
    expect(await h.stillPending(h.request("GET", "/overview"), 60000)).toBe(true);
    expect(await h.stillPending(h.request("GET", "/places/targets"), 60000)).toBe(true);
    expect(await h.get("/me")).toMatchObject({ role: "owner" });
    h.methodPage = false;
    expect(await h.get("/overview")).toHaveProperty("methods");
  });
});

describe("dataset methods", () => {
  it("sum each dataset's launches as the overview counts them", async () => {
    const h = new DemoHarness({ scenario: "demo" });
    const overview = await h.get<Overview>("/overview");
    const launched = overview.datasets.filter((d) => d.jobs_total > 0);
    expect(launched.length).toBeGreaterThan(0);
    for (const dataset of overview.datasets) {
      const rows = await h.get<DatasetMethodRow[]>(`/datasets/${dataset.id}/methods`);
      const sum = (pick: (row: DatasetMethodRow) => number) => rows.reduce((total, row) => total + pick(row), 0);
      expect(sum((r) => r.found_count)).toBe(dataset.found);
      expect(sum((r) => r.no_data_count + r.error_count)).toBe(dataset.no_data + dataset.errors);
      expect(sum((r) => r.queue_count + r.running_count)).toBe(dataset.in_work);
      expect(rows.map((r) => r.method_code).sort()).toEqual([...dataset.methods].sort());
    }
  });
});
