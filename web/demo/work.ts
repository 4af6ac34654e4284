import type { ImportRun, ReviewItem, ReviewSummary } from "../lib/records";
import { areaState, clampLimit, cycled, dayMs, fail, get, iso, minuteMs, pageByOffset, post, router, type Ctx } from "./context";
import { datasetMethodRows, overview, pipelineFor, systemStatus } from "./dashboard";
import { exportTask, isExportKind, startExport } from "./exportsStore";
import { campaignList, datasetList } from "./launches";
import { lookupMethods, setSchedule, telegramLogs, telegramRuntime } from "./methods";
import { displayName, universe } from "./registry";

// The method pages' areas: reviews, imports, exports, and the views that show
// what changed in this world. Away from the method pages the plain table
// answers the same views as the samples stand.

// ---------------------------------------------------------------------------
// Review queue

const reviewGroups: readonly (readonly [string, number])[] = [
  ["mobile_primary_ambiguous", 64],
  ["identity_conflict", 41],
  ["mobile_identity_unconfirmed", 23],
  ["telegram_timeout", 164],
  ["report_fetch_failed", 8],
  ["mobile_missing_no_birth_date", 15],
  ["delivery_unknown", 11],
  ["manual_check", 5],
];

const maxItemsPerGroup = 120;

interface ReviewsState {
  madeAt: number;
  resolved: Set<number>;
  closedGroups: Set<string>;
}

const reviewsState = (ctx: Ctx) =>
  areaState<ReviewsState>(ctx.world, "reviews", () => ({ madeAt: ctx.now(), resolved: new Set(), closedGroups: new Set() }));

interface SampleReview extends ReviewItem {
  createdMs: number;
}

// Each group's items: at most 120, numbered by group.
function groupItems(ctx: Ctx, groupIndex: number): SampleReview[] {
  const [reasonCode, count] = reviewGroups[groupIndex] ?? ["", 0];
  const companies = universe();
  const madeAt = reviewsState(ctx).madeAt;
  return Array.from({ length: Math.min(count, maxItemsPerGroup) }, (_, k) => {
    const company = cycled(companies, groupIndex * 131 + k * 17);
    const createdMs = madeAt - (groupIndex * 7 + k) * 53 * minuteMs;
    return {
      id: (groupIndex + 1) * 1000 + k + 1,
      reason_code: reasonCode,
      organization_name: displayName(company),
      organization_inn: company.org.inn,
      method_code: k % 3 === 0 ? "telegram" : "bothub",
      created_at: iso(createdMs),
      createdMs,
    };
  });
}

interface GroupView {
  reasonCode: string;
  openCount: number;
  openItems: SampleReview[];
}

function groups(ctx: Ctx, stateful: boolean): GroupView[] {
  if (ctx.scenario === "empty") return [];
  const state = reviewsState(ctx);
  return reviewGroups.map(([reasonCode, count], index) => {
    const items = groupItems(ctx, index);
    if (!stateful) return { reasonCode, openCount: count, openItems: items };
    if (state.closedGroups.has(reasonCode)) return { reasonCode, openCount: 0, openItems: [] };
    const open = items.filter((item) => !state.resolved.has(item.id));
    return { reasonCode, openCount: count - (items.length - open.length), openItems: open };
  });
}

function reviewSummary(ctx: Ctx, stateful: boolean): ReviewSummary {
  const list = groups(ctx, stateful);
  const openItems = list.reduce((sum, g) => sum + g.openCount, 0);
  return {
    groups: list.map((g) => {
      const times = g.openItems.map((i) => i.createdMs);
      return {
        reason_code: g.reasonCode,
        open_count: g.openCount,
        oldest_at: times.length === 0 ? null : iso(Math.min(...times)),
        newest_at: times.length === 0 ? null : iso(Math.max(...times)),
      };
    }),
    open_items: openItems,
    open_jobs: Math.round(0.75 * openItems),
  };
}

function reviewList(ctx: Ctx, stateful: boolean) {
  const reason = ctx.query.text("reason_code");
  const chosen = groups(ctx, stateful).filter((g) => reason === null || g.reasonCode === reason);
  const cursor = ctx.query.int("cursor");
  const limit = clampLimit(ctx.query.int("limit"), 50, 200);
  const open = chosen.flatMap((g) => g.openItems).filter((item) => cursor === null || item.id > cursor);
  const page = open.slice(0, limit).map(({ createdMs: _createdMs, ...item }) => item);
  const last = page[page.length - 1];
  return {
    items: page,
    next_cursor: open.length > limit && last ? String(last.id) : null,
    ...(ctx.query.flag("include_total") === true ? { total: chosen.reduce((sum, g) => sum + g.openCount, 0) } : {}),
  };
}

function resolveReview(ctx: Ctx, id: number) {
  const action = ctx.body.action;
  if (action !== "resolved" && action !== "dismissed") fail(422, "action: resolved or dismissed");
  const group = Math.floor(id / 1000) - 1;
  if (!groupItems(ctx, group).some((item) => item.id === id)) fail(404, "Review item not found");
  reviewsState(ctx).resolved.add(id);
  return {};
}

function bulkResolve(ctx: Ctx) {
  if (ctx.body.confirmation !== "RESOLVE_ALL") fail(422, "Confirmation RESOLVE_ALL is required");
  const reason = ctx.body.reason_code;
  if (typeof reason !== "string" || !reviewGroups.some(([code]) => code === reason)) fail(404, "Review group not found");
  reviewsState(ctx).closedGroups.add(reason);
  return {};
}

// ---------------------------------------------------------------------------
// Imports

const queuedMs = 1200;
const runningUntilMs = 3200;
export const demoFingerprint = "5f0c9a7e21d4b8c36e9f1a2b7c4d8e0f3a6b9c2d5e8f1a4b7c0d3e6f9a2b5c8d";
const counts = (values: readonly [number, number, number, number, number, number]) => ({
  new_count: values[0],
  updated_count: values[1],
  duplicate_count: values[2],
  conflict_count: values[3],
  quarantined_count: values[4],
  unchanged_count: values[5],
});
const finishedCounts = counts([128, 14, 6, 2, 3, 40]);
const noCounts = counts([0, 0, 0, 0, 0, 0]);

interface StoredRun {
  id: number;
  mode: ImportRun["mode"];
  parentRunId: number | null;
  fileName: string;
  createdAt: number;
}

interface ImportsState {
  runs: StoredRun[];
  nextId: number;
  madeAt: number;
}

const importsState = (ctx: Ctx) => areaState<ImportsState>(ctx.world, "imports", () => ({ runs: [], nextId: 900, madeAt: ctx.now() }));

function runRecord(run: StoredRun, now: number): ImportRun {
  const age = now - run.createdAt;
  const state = age < queuedMs ? "queued" : age < runningUntilMs ? "running" : "complete";
  const done = state === "complete";
  return {
    id: run.id,
    mode: run.mode,
    parent_run_id: run.parentRunId,
    state,
    file_name: run.fileName,
    ...(done ? finishedCounts : noCounts),
    decision_fingerprint: done && run.mode === "dry_run" ? demoFingerprint : null,
    created_at: iso(run.createdAt),
    completed_at: done ? iso(run.createdAt + runningUntilMs) : null,
  };
}

const historyFiles = [
  "клиенты_март.xlsx",
  "выставка_контакты.csv",
  "партнёры_регионы.xlsx",
  "клиенты_февраль.xlsx",
  "заявки_сайт.csv",
  "клиенты_январь.xlsx",
  "реестр_дилеров.xlsx",
  "контакты_конференция.csv",
  "база_2024.xlsx",
];

// Nine earlier runs: dry runs with their applies, one failed, one quarantined.
function history(ctx: Ctx): ImportRun[] {
  if (ctx.scenario === "empty") return [];
  const madeAt = importsState(ctx).madeAt;
  return historyFiles.map((fileName, index) => {
    const id = 809 - index;
    const apply = index % 2 === 0 && index < 6;
    const state = index === 6 ? "failed" : index === 8 ? "quarantined" : "complete";
    const createdAt = madeAt - (index + 1) * 2 * dayMs;
    return {
      id,
      mode: apply ? "apply" : "dry_run",
      parent_run_id: apply ? id - 1 : null,
      state,
      file_name: fileName,
      ...(state === "complete" ? finishedCounts : noCounts),
      quarantined_count: state === "quarantined" ? 57 : state === "complete" ? finishedCounts.quarantined_count : 0,
      decision_fingerprint: !apply && state === "complete" ? demoFingerprint : null,
      created_at: iso(createdAt),
      completed_at: iso(createdAt + 4 * minuteMs),
    };
  });
}

function findRun(ctx: Ctx, id: number): ImportRun | null {
  const stored = importsState(ctx).runs.find((r) => r.id === id);
  if (stored) return runRecord(stored, ctx.now());
  return history(ctx).find((r) => r.id === id) ?? null;
}

function importList(ctx: Ctx, stateful: boolean): ImportRun[] {
  const now = ctx.now();
  const limit = clampLimit(ctx.query.int("limit"), 50, 200);
  const made = stateful ? [...importsState(ctx).runs].reverse().map((r) => runRecord(r, now)) : [];
  return [...made, ...history(ctx)].slice(0, limit);
}

function newRun(ctx: Ctx, mode: ImportRun["mode"], parentRunId: number | null, fileName: string) {
  const state = importsState(ctx);
  const run: StoredRun = { id: state.nextId++, mode, parentRunId, fileName, createdAt: ctx.now() };
  state.runs.push(run);
  return { import_run_id: run.id };
}

function dryRun(ctx: Ctx) {
  const { staging_object_id: staged, file_name: fileName } = ctx.body;
  if (typeof staged !== "string" || staged === "") fail(422, "staging_object_id is required");
  return newRun(ctx, "dry_run", null, typeof fileName === "string" && fileName !== "" ? fileName : "import.xlsx");
}

function applyRun(ctx: Ctx) {
  if (ctx.body.confirmation !== "APPLY") fail(422, "Confirmation APPLY is required");
  const preview = findRun(ctx, Number(ctx.body.preview_run_id));
  if (!preview) fail(404, "Import run not found");
  if (preview.mode !== "dry_run" || preview.state !== "complete") fail(409, "Dry run is not complete");
  if (ctx.body.decision_fingerprint !== preview.decision_fingerprint) fail(409, "decision_fingerprint does not match the dry run");
  return newRun(ctx, "apply", preview.id, preview.file_name);
}

// ---------------------------------------------------------------------------
// Areas

function createExport(ctx: Ctx) {
  const format = ctx.body.format;
  if (!isExportKind(format) || format === "places") fail(422, "format: xlsx, csv, jsonl or all");
  return startExport(ctx, format);
}

// What a call creates or follows is remembered wherever it comes from.
const actions = router([
  post("/telegram/runtime/schedule", setSchedule),
  post("/reviews/#/resolve", (ctx, p) => resolveReview(ctx, p.id())),
  post("/reviews/bulk-resolve", bulkResolve),
  post("/imports/dry-run", dryRun),
  post("/imports/apply", applyRun),
  get("/imports/#", (ctx, p) => {
    const run = findRun(ctx, p.id());
    if (!run) fail(404, "Import run not found");
    return run;
  }),
  post("/exports", createExport),
  get("/exports/#", (ctx, p) => exportTask(ctx, p.id())),
]);

// The views that show this world's changes, on the method pages only.
const views = router([
  get("/overview", (ctx) => overview(ctx, true)),
  get("/methods", (ctx) => lookupMethods(ctx, true)),
  get("/telegram/runtime/status", (ctx) => telegramRuntime(ctx, true)),
  get("/campaigns", (ctx) => campaignList(ctx, true)),
  get("/reviews/summary", (ctx) => reviewSummary(ctx, true)),
  get("/reviews", (ctx) => reviewList(ctx, true)),
  get("/imports", (ctx) => importList(ctx, true)),
  get("/datasets/#/methods", (ctx, p) => datasetMethodRows(ctx, p.id(), true)),
]);

export function workArea(ctx: Ctx) {
  return actions(ctx) ?? (ctx.call.methodPage ? views(ctx) : undefined);
}

// The pages that are method pages: their GETs hang under `demo-meth` "hang".
export function methodPagesHang(ctx: Ctx) {
  return ctx.isGet && ctx.call.methodPage && ctx.switch("demo-meth") === "hang" ? ctx.hang() : undefined;
}

// The samples as they stand, when no area answered.
export const plainTable = router([
  get("/overview", (ctx) => overview(ctx, false)),
  get("/pipeline", (ctx) => pipelineFor(ctx, null)),
  get("/methods", (ctx) => lookupMethods(ctx, false)),
  get("/system/status", systemStatus),
  get("/telegram/runtime/status", (ctx) => telegramRuntime(ctx, false)),
  get("/telegram/runtime/logs", telegramLogs),
  get("/datasets", (ctx) => pageByOffset(datasetList(ctx), ctx.query.text("cursor"), clampLimit(ctx.query.int("limit"), 50, 200))),
  get("/datasets/#/methods", (ctx, p) => datasetMethodRows(ctx, p.id(), false)),
  get("/campaigns", (ctx) => campaignList(ctx, false)),
  get("/reviews/summary", (ctx) => reviewSummary(ctx, false)),
  get("/reviews", (ctx) => reviewList(ctx, false)),
  get("/imports", (ctx) => importList(ctx, false)),
]);
