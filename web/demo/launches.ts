import type { Campaign, CampaignPreview, CampaignState, Dataset, MethodCode, OverviewLaunch } from "../lib/records";
import { areaState, dayMs, fail, get, hourMs, iso, isRecord, minuteMs, post, router, type Ctx } from "./context";
import { buildState, datasetsState, type BuiltDataset } from "./datasetStore";
import { bothubBalance, dukhlessDayCap, dukhlessGapSeconds, methodEnabled } from "./methods";
import { companyByNumber, filterFromObject, matchingCompanies, universe, type SampleCompany } from "./registry";

// Datasets and launches: building a dataset from a filter, previewing and
// queueing a launch, and the launches that run in the demo world.

export const largeLaunchThreshold = 5000;
const dukhlessQueueAhead = 88;

// ---------------------------------------------------------------------------
// Datasets

export const sampleDatasetNames: readonly (readonly [number, string])[] = [
  [301, "Стоматологии Москвы"],
  [302, "Частные школы · Москва"],
  [303, "Рестораны Санкт-Петербурга"],
  [304, "Грузоперевозки · Урал"],
  [305, "IT-компании Казани"],
  [306, "Автосервисы Подмосковья"],
];

interface SampleDataset {
  id: number;
  name: string;
  createdAt: number;
  members: number;
}

const sampleDatasetsState = (ctx: Ctx) =>
  areaState<SampleDataset[]>(ctx.world, "sample-datasets", () => {
    const now = ctx.now();
    return sampleDatasetNames.map(([id, name], index) => ({
      id,
      name,
      createdAt: now - (40 - index * 6) * dayMs,
      members: universe().filter((c) => c.n % 7 === id % 7).length,
    }));
  });

export const sampleDatasets = (ctx: Ctx): SampleDataset[] => (ctx.scenario === "empty" ? [] : sampleDatasetsState(ctx));

const sampleDatasetRecord = (dataset: SampleDataset): Dataset => ({
  id: dataset.id,
  name: dataset.name,
  description: null,
  state: "ready",
  member_count: dataset.members,
  filter_snapshot: { dataset_sample: dataset.id },
  created_by: "Владелец",
  created_at: iso(dataset.createdAt),
  immutable_at: iso(dataset.createdAt + 2200),
  snapshot_task_id: `snap-${dataset.id}`,
  snapshot_task_state: "complete",
  snapshot_error_code: null,
  snapshot_error_message_safe: null,
  snapshot_updated_at: iso(dataset.createdAt + 2200),
});

const snapshotStates = { building: "running", ready: "complete", failed: "terminal_error" } as const;

export function builtDatasetRecord(dataset: BuiltDataset, now: number): Dataset {
  const state = buildState(dataset, now);
  const finished = state !== "building" && dataset.readyAt !== null ? iso(dataset.readyAt) : null;
  return {
    id: dataset.id,
    name: dataset.name,
    description: null,
    state,
    member_count: state === "ready" ? dataset.members.length : null,
    filter_snapshot: dataset.filter,
    created_by: "Владелец",
    created_at: iso(dataset.createdAt),
    immutable_at: state === "ready" ? finished : null,
    snapshot_task_id: `snap-${dataset.id}`,
    snapshot_task_state: snapshotStates[state],
    snapshot_error_code: state === "failed" ? "worker_lost" : null,
    snapshot_error_message_safe: state === "failed" ? "Сборка базы прервалась" : null,
    snapshot_updated_at: finished ?? iso(dataset.createdAt),
  };
}

// Newest first: the datasets built here, then the samples.
export function datasetList(ctx: Ctx): Dataset[] {
  const now = ctx.now();
  const built = [...datasetsState(ctx).built.values()].reverse().map((d) => builtDatasetRecord(d, now));
  return [...built, ...sampleDatasets(ctx).map(sampleDatasetRecord)];
}

export function findDataset(ctx: Ctx, id: number): Dataset | null {
  const built = datasetsState(ctx).built.get(id);
  if (built) return builtDatasetRecord(built, ctx.now());
  const sample = sampleDatasets(ctx).find((d) => d.id === id);
  return sample ? sampleDatasetRecord(sample) : null;
}

export function datasetName(ctx: Ctx, id: number): string {
  return findDataset(ctx, id)?.name ?? `База ${id}`;
}

// The companies of a ready dataset; refuses an unknown or unfinished one.
export function readyDatasetMembers(ctx: Ctx, id: number): SampleCompany[] {
  const dataset = findDataset(ctx, id);
  if (!dataset) fail(404, "Dataset not found");
  if (dataset.state !== "ready") fail(409, "Dataset is not ready");
  const built = datasetsState(ctx).built.get(id);
  const companies = built ? built.members.map(companyByNumber) : universe().filter((c) => c.n % 7 === id % 7);
  return companies.filter((c): c is SampleCompany => c !== undefined);
}

async function buildDataset(ctx: Ctx) {
  const mode = ctx.switch("demo-launch");
  if (mode === "error") fail(500, "internal server error");
  const state = datasetsState(ctx);
  const key = ctx.request.idempotencyKey || null;
  const known = key === null ? undefined : state.byKey.get(key);
  let dataset = known === undefined ? undefined : state.built.get(known);
  if (!dataset) {
    const now = ctx.now();
    const filter = isRecord(ctx.body.filter) ? ctx.body.filter : {};
    const name = typeof ctx.body.name === "string" && ctx.body.name.trim() !== "" ? ctx.body.name.trim() : "Новая база";
    dataset = {
      id: state.nextId++,
      name,
      filter,
      members: matchingCompanies(ctx, filterFromObject(filter)).map((c) => c.n),
      createdAt: now,
      readyAt: mode === "building" ? null : now + (mode === "slow" ? 9200 : 2200),
      fails: mode === "failed" && !/-r\d+$/.test(key ?? ""),
    };
    state.built.set(dataset.id, dataset);
    if (key !== null) state.byKey.set(key, dataset.id);
  }
  if (mode === "slow") await ctx.wait(7000);
  return {
    dataset: builtDatasetRecord(dataset, ctx.now()),
    task: { accepted: true, task_id: `snap-${dataset.id}`, state: "queued" },
  };
}

// ---------------------------------------------------------------------------
// Launch numbers

interface LaunchNumbers {
  companiesTotal: number;
  companiesWithoutKey: number;
  people: number;
  missingKey: number;
  eligible: number;
  alreadySearched: number;
  foundElsewhere: number;
  remaining: number;
}

const searchedStates = new Set(["found", "email_only", "review", "pending"]);
const foundStates = new Set(["found", "email_only"]);

export const peopleOf = (n: number) => (n % 9 === 0 ? 2 : 1);

function launchNumbers(ctx: Ctx, datasetId: number): LaunchNumbers {
  const members = readyDatasetMembers(ctx, datasetId);
  const mode = ctx.switch("demo-launch");
  if (mode === "large") {
    return {
      companiesTotal: 7540,
      companiesWithoutKey: 580,
      people: 7980,
      missingKey: 620,
      eligible: 7360,
      alreadySearched: 1160,
      foundElsewhere: 410,
      remaining: 6200,
    };
  }
  const numbers: LaunchNumbers = {
    companiesTotal: members.length,
    companiesWithoutKey: 0,
    people: 0,
    missingKey: 0,
    eligible: 0,
    alreadySearched: 0,
    foundElsewhere: 0,
    remaining: 0,
  };
  for (const { n, org } of members) {
    const people = peopleOf(n);
    numbers.people += people;
    if (mode === "nobody" || n % 13 === 0) {
      numbers.companiesWithoutKey++;
      numbers.missingKey += people;
      continue;
    }
    numbers.eligible += people;
    if (searchedStates.has(org.enrichment_state)) numbers.alreadySearched += people;
    if (foundStates.has(org.enrichment_state)) numbers.foundElsewhere += people;
  }
  numbers.remaining = numbers.eligible - numbers.alreadySearched;
  return numbers;
}

function methodCode(ctx: Ctx): MethodCode {
  const code = ctx.body.method_code;
  if (code !== "telegram" && code !== "bothub") fail(422, "Unknown method");
  return code;
}

function datasetIdOf(ctx: Ctx): number {
  const id = Number(ctx.body.dataset_id);
  if (!Number.isInteger(id) || id <= 0) fail(422, "dataset_id is required");
  return id;
}

function previewRecord(ctx: Ctx, datasetId: number, method: MethodCode): CampaignPreview {
  const numbers = launchNumbers(ctx, datasetId);
  const dukhless = method === "telegram";
  const days = Math.max(1, Math.ceil((dukhlessQueueAhead + numbers.remaining) / dukhlessDayCap));
  const seconds = dukhless ? days * 86400 : numbers.remaining;
  const balance = dukhless ? null : bothubBalance(ctx);
  return {
    unique_people: numbers.people,
    eligible_people: numbers.eligible,
    already_searched: numbers.alreadySearched,
    found_by_other_method: numbers.foundElsewhere,
    missing_required_key: numbers.missingKey,
    estimated_seconds: seconds,
    estimated_cost: dukhless ? null : String(numbers.remaining),
    currency: dukhless ? null : "credits",
    balance,
    spent_total: dukhless ? null : "5021",
    method_enabled: methodEnabled(ctx, method),
    warnings: balance !== null && numbers.remaining > Number(balance) ? ["insufficient_balance"] : [],
    skip_found_elsewhere: true,
    remaining_people: numbers.remaining,
    companies_total: numbers.companiesTotal,
    companies_without_key: numbers.companiesWithoutKey,
    queue_ahead: dukhless ? dukhlessQueueAhead : 0,
    estimated_finish_at: iso(ctx.now() + seconds * 1000),
    large_launch: numbers.remaining > largeLaunchThreshold,
    large_launch_threshold: largeLaunchThreshold,
  };
}

async function preview(ctx: Ctx) {
  if (ctx.switch("demo-launch") === "hang-preview") return ctx.hang();
  const method = methodCode(ctx);
  const datasetId = datasetIdOf(ctx);
  await ctx.wait(method === "telegram" ? 900 : 500);
  return previewRecord(ctx, datasetId, method);
}

// ---------------------------------------------------------------------------
// Launches

interface StoredLaunch {
  id: number;
  name: string;
  datasetId: number;
  method: MethodCode;
  createdAt: number;
  state: CampaignState;
  total: number;
  done: number;
  // Jobs per millisecond once running; 0 for the samples, which stand still.
  rate: number;
  // From when a queued launch counts as running; null while it waits or stands.
  runsFrom: number | null;
  startedAt: number | null;
  completedAt: number | null;
}

const sampleLaunchSpecs: readonly (readonly [number, string, number, MethodCode, CampaignState, number, number, number])[] = [
  // id, name, dataset, method, state, total, done, hours ago
  [5101, "Стоматологии Москвы · Духлес", 301, "telegram", "running", 1240, 830, 96],
  [5102, "Стоматологии Москвы · BotHub", 301, "bothub", "running", 1240, 1010, 30],
  [5103, "Частные школы · Духлес", 302, "telegram", "queued", 640, 0, 5],
  [5104, "Грузоперевозки · BotHub", 304, "bothub", "complete", 420, 420, 240],
  [5105, "Рестораны · Духлес", 303, "telegram", "paused", 900, 212, 170],
  [5106, "IT-компании · BotHub", 305, "bothub", "cancelled", 300, 97, 300],
];

// The samples as the scenario starts them.
function sampleLaunches(ctx: Ctx, now: number): StoredLaunch[] {
  if (ctx.scenario === "empty") return [];
  return sampleLaunchSpecs.map(([id, name, datasetId, method, state, total, done, hoursAgo]) => {
    const createdAt = now - hoursAgo * hourMs;
    return {
      id,
      name,
      datasetId,
      method,
      createdAt,
      state,
      total,
      done,
      rate: 0,
      runsFrom: null,
      startedAt: state === "queued" ? null : createdAt + 10 * minuteMs,
      completedAt: state === "complete" || state === "cancelled" ? createdAt + 20 * hourMs : null,
    };
  });
}

interface LaunchesState {
  launches: Map<number, StoredLaunch>;
  nextId: number;
  samplesMadeAt: number;
}

const launchesState = (ctx: Ctx) =>
  areaState<LaunchesState>(ctx.world, "launches", () => {
    const now = ctx.now();
    return { launches: new Map(sampleLaunches(ctx, now).map((l) => [l.id, l])), nextId: 7001, samplesMadeAt: now };
  });

// A launch as it stands at `now`: a queued launch made here runs once its
// moment has come and completes when every job is done.
function effective(launch: StoredLaunch, now: number): StoredLaunch {
  if (launch.state !== "queued" || launch.runsFrom === null || now < launch.runsFrom) return launch;
  const done = Math.min(launch.total, launch.done + Math.floor((now - launch.runsFrom) * launch.rate));
  const startedAt = launch.startedAt ?? launch.runsFrom;
  if (done < launch.total) return { ...launch, state: "running", done, startedAt };
  const completedAt = launch.runsFrom + Math.ceil((launch.total - launch.done) / launch.rate);
  return { ...launch, state: "complete", done, startedAt, completedAt, runsFrom: null };
}

// Fixes the effective state in the store, so that an action starts from it.
function settle(ctx: Ctx, id: number): StoredLaunch {
  const launches = launchesState(ctx).launches;
  const stored = launches.get(id);
  if (!stored) fail(404, "Campaign not found");
  const now = ctx.now();
  const current = effective(stored, now);
  if (current.state === "running" && stored.runsFrom !== null) {
    const settled = { ...current, state: "queued" as const, runsFrom: now };
    launches.set(id, settled);
    return { ...settled, state: "running" };
  }
  launches.set(id, current);
  return current;
}

function progress(launch: StoredLaunch) {
  const running = launch.state === "running";
  const inFlight = running ? Math.min(2, launch.total - launch.done) : 0;
  const found = Math.round(launch.done * 0.42);
  const noData = Math.round(launch.done * 0.41);
  const review = Math.round(launch.done * 0.05);
  return {
    jobs_total: launch.total,
    done_count: launch.done,
    in_flight_count: inFlight,
    queue_count: launch.total - launch.done - inFlight,
    running_count: inFlight,
    answered_count: 0,
    processing_count: 0,
    found_count: found,
    no_data_count: noData,
    review_count: review,
    error_count: Math.max(0, launch.done - found - noData - review),
  };
}

export function campaignRecord(launch: StoredLaunch): Campaign {
  const bothub = launch.method === "bothub";
  return {
    id: launch.id,
    name: launch.name,
    dataset_id: launch.datasetId,
    method_code: launch.method,
    state: launch.state,
    estimated_unique_people: launch.total,
    estimated_cost: bothub ? String(launch.total) : null,
    currency: bothub ? "credits" : null,
    created_at: iso(launch.createdAt),
    started_at: launch.startedAt === null ? null : iso(launch.startedAt),
    completed_at: launch.completedAt === null ? null : iso(launch.completedAt),
    // Jobs exist once a launch has started; a draft or a launch still waiting has only its estimate.
    expanded: launch.startedAt !== null,
    spent_total: bothub ? String(launch.done) : null,
    progress: progress(launch),
  };
}

// BotHub launches held back: queued, nothing done yet.
const heldBack = (launch: StoredLaunch): StoredLaunch =>
  launch.method === "bothub" && (launch.state === "running" || launch.state === "queued")
    ? { ...launch, state: "queued", done: 0, startedAt: null }
    : launch;

// The launches a view shows: with `stateful`, as changed in this world;
// otherwise the samples as they started.
export function viewLaunches(ctx: Ctx, stateful: boolean): StoredLaunch[] {
  const now = ctx.now();
  const state = launchesState(ctx);
  const launches = stateful ? [...state.launches.values()].map((l) => effective(l, now)) : sampleLaunches(ctx, state.samplesMadeAt);
  const fresh = ctx.switch("demo-bothub") === "fresh" || ctx.switch("demo-dash") === "fresh-bothub";
  return launches.map((l) => (fresh ? heldBack(l) : l)).sort((a, b) => b.createdAt - a.createdAt || b.id - a.id);
}

export function campaignList(ctx: Ctx, stateful: boolean) {
  const items = viewLaunches(ctx, stateful).map(campaignRecord);
  const limit = Math.max(1, Math.min(200, ctx.query.int("limit") ?? 50));
  const cursor = ctx.query.text("cursor");
  const start = cursor !== null && /^\d+$/.test(cursor) ? Number(cursor) : 0;
  const page = items.slice(start, start + limit);
  return { items: page, next_cursor: start + page.length < items.length ? String(start + page.length) : null };
}

function etaOf(launch: StoredLaunch, now: number): string | null {
  const left = launch.total - launch.done;
  if (left <= 0) return null;
  const ms = launch.method === "telegram" ? Math.ceil(left / dukhlessDayCap) * dayMs : (left / 4) * 1000;
  return iso(now + ms);
}

export function overviewLaunch(ctx: Ctx, launch: StoredLaunch): OverviewLaunch {
  const record = progress(launch);
  return {
    id: launch.id,
    name: launch.name,
    dataset_id: launch.datasetId,
    dataset_name: datasetName(ctx, launch.datasetId),
    method_code: launch.method,
    state: launch.state,
    created_at: iso(launch.createdAt),
    started_at: launch.startedAt === null ? null : iso(launch.startedAt),
    estimated_unique_people: launch.total,
    jobs_total: launch.total,
    done: launch.done,
    found: record.found_count,
    no_data: record.no_data_count,
    review: record.review_count,
    errors: record.error_count,
    queued: record.queue_count,
    in_flight: record.in_flight_count,
    eta_finish_at: etaOf(launch, ctx.now()),
  };
}

// Two more BotHub launches for the "bothub-many" overview.
export function extraBothubLaunches(ctx: Ctx): StoredLaunch[] {
  const now = launchesState(ctx).samplesMadeAt;
  const extra = (id: number, name: string, state: CampaignState, total: number, done: number): StoredLaunch => ({
    id,
    name,
    datasetId: 306,
    method: "bothub",
    createdAt: now - 2 * hourMs,
    state,
    total,
    done,
    rate: 0,
    runsFrom: null,
    startedAt: state === "queued" ? null : now - hourMs,
    completedAt: null,
  });
  return [extra(5201, "Салоны красоты · BotHub", "paused", 780, 350), extra(5202, "Автосервисы · BotHub", "queued", 520, 0)];
}

async function createDraft(ctx: Ctx) {
  const method = methodCode(ctx);
  const datasetId = datasetIdOf(ctx);
  await ctx.wait(400);
  const numbers = launchNumbers(ctx, datasetId);
  const state = launchesState(ctx);
  const name = typeof ctx.body.name === "string" && ctx.body.name.trim() !== "" ? ctx.body.name.trim() : "Запуск";
  const launch: StoredLaunch = {
    id: state.nextId++,
    name,
    datasetId,
    method,
    createdAt: ctx.now(),
    state: "draft",
    total: numbers.remaining,
    done: 0,
    rate: method === "bothub" ? 4 / 1000 : 1 / (dukhlessGapSeconds * 1000),
    runsFrom: null,
    startedAt: null,
    completedAt: null,
  };
  state.launches.set(launch.id, launch);
  return campaignRecord(launch);
}

// A queued launch made here starts running this long after queueing.
const queueToRunMs = 5000;

async function queueLaunch(ctx: Ctx, id: number) {
  const launch = settle(ctx, id);
  if (launch.state !== "draft") fail(409, "Only draft campaigns can be queued");
  const large = ctx.switch("demo-meth") === "large";
  if (ctx.body.confirm_large !== true && (large || launch.total > largeLaunchThreshold)) {
    fail(409, `large_launch_confirmation_required: ${large ? 6200 : launch.total} people exceed ${largeLaunchThreshold}`);
  }
  const mode = ctx.switch("demo-launch");
  if (mode === "queue-error") {
    await ctx.wait(300);
    fail(500, "internal server error");
  }
  const queue = () => {
    const now = ctx.now();
    launchesState(ctx).launches.set(id, { ...launch, state: "queued", runsFrom: now + queueToRunMs });
    return { accepted: true, task_id: `queue-${id}`, state: "queued" };
  };
  if (mode === "timeout") {
    queue();
    await ctx.wait(900);
    fail(0, "timeout", "timeout");
  }
  await ctx.wait(500);
  return queue();
}

const unstartedJobs = (launch: StoredLaunch) => progress(launch).queue_count;

function actionAnswer(ctx: Ctx, id: number) {
  const launch = effective(launchesState(ctx).launches.get(id) as StoredLaunch, ctx.now());
  return { campaign: campaignRecord(launch), unstarted_jobs: unstartedJobs(launch) };
}

function pauseLaunch(ctx: Ctx, id: number) {
  const launch = settle(ctx, id);
  if (launch.state !== "running" && launch.state !== "queued") fail(409, "Only running or queued campaigns can be paused");
  launchesState(ctx).launches.set(id, { ...launch, state: "paused", runsFrom: null });
  return actionAnswer(ctx, id);
}

function resumeLaunch(ctx: Ctx, id: number) {
  if (ctx.body.confirmation !== "RESUME") fail(422, "Confirmation RESUME is required");
  const launch = settle(ctx, id);
  if (launch.state !== "paused") fail(409, "Campaign is not paused");
  const resumed: StoredLaunch = launch.rate > 0 ? { ...launch, state: "queued", runsFrom: ctx.now() } : { ...launch, state: "running" };
  launchesState(ctx).launches.set(id, resumed);
  return actionAnswer(ctx, id);
}

function cancelLaunch(ctx: Ctx, id: number) {
  if (ctx.body.confirmation !== "CANCEL") fail(422, "Confirmation CANCEL is required");
  const launch = settle(ctx, id);
  if (launch.state === "complete" || launch.state === "failed" || launch.state === "cancelled") {
    fail(409, "Campaign is already finished");
  }
  launchesState(ctx).launches.set(id, { ...launch, state: "cancelled", runsFrom: null, completedAt: ctx.now() });
  return actionAnswer(ctx, id);
}

export const launchFlowArea = router([
  post("/datasets/from-filter", buildDataset),
  get("/datasets/#", (ctx, p) => {
    const dataset = findDataset(ctx, p.id());
    if (!dataset) fail(404, "Dataset not found");
    return dataset;
  }),
  post("/campaigns/preview", preview),
  post("/campaigns", createDraft),
  get("/campaigns/#", (ctx, p) => ctx.after(200, () => campaignRecord(settle(ctx, p.id())))),
  post("/campaigns/#/queue", (ctx, p) => queueLaunch(ctx, p.id())),
  post("/campaigns/#/pause", (ctx, p) => pauseLaunch(ctx, p.id())),
  post("/campaigns/#/resume", (ctx, p) => resumeLaunch(ctx, p.id())),
  post("/campaigns/#/cancel", (ctx, p) => cancelLaunch(ctx, p.id())),
]);
