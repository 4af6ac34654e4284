import type {
  DatasetMethodRow,
  EnrichmentState,
  MethodCode,
  Overview,
  OverviewDataset,
  Pipeline,
  PipelineJob,
  SystemStatus,
} from "../lib/records";
import { areaState, clampLimit, cycled, dayMs, fail, iso, minuteMs, type Ctx } from "./context";
import { datasetList, extraBothubLaunches, overviewLaunch, viewLaunches } from "./launches";
import { lookupMethods, telegramLive } from "./methods";
import { placesCollections } from "./places";
import { parkMiller, textSeed } from "./random";
import { displayName, universe } from "./registry";
import { datasetsState } from "./datasetStore";

// The dashboards: the overview, the job pipeline and the system status, and
// the `demo-dash` switch that drops or slows every call after a while.

const stateOrder: readonly EnrichmentState[] = ["found", "email_only", "review", "searched_no_data", "pending", "not_searched"];

let coverageCache: Overview["coverage"] | null = null;

function coverage(): Overview["coverage"] {
  if (!coverageCache) {
    const states = Object.fromEntries(stateOrder.map((s) => [s, 0])) as Record<EnrichmentState, number>;
    let withMobile = 0;
    let withEmail = 0;
    for (const { org } of universe()) {
      states[org.enrichment_state]++;
      if (org.contacts_coverage.mobile) withMobile++;
      if (org.contacts_coverage.email) withEmail++;
    }
    coverageCache = {
      companies: universe().length,
      states,
      with_mobile: withMobile,
      with_email: withEmail,
      checked: universe().length - states.not_searched,
    };
  }
  return { ...coverageCache, states: { ...coverageCache.states } };
}

// Thirty days of results ending today in the page's time zone; each day's
// numbers come from the day itself, so they stay put as days pass. The day is
// hashed into its seed: neighbouring seeds would give nearly the same draws.
function resultsByDay(ctx: Ctx, now: number, offsetMinutes: number): Overview["results_by_day"] {
  const localDay = Math.floor((now + offsetMinutes * minuteMs) / dayMs);
  return Array.from({ length: 30 }, (_, i) => {
    const day = localDay - 29 + i;
    const date = new Date(day * dayMs).toISOString().slice(0, 10);
    if (ctx.scenario === "empty") return { day: date, found: 0, no_data: 0, review: 0, error: 0, telegram: 0, bothub: 0 };
    const next = parkMiller(textSeed(`results-${day}`));
    const found = 20 + Math.floor(next() * 60);
    const noData = 15 + Math.floor(next() * 50);
    const review = Math.floor(next() * 8);
    const error = Math.floor(next() * 3);
    const telegram = Math.min(75, Math.round((found + noData + review + error) * 0.35));
    return { day: date, found, no_data: noData, review, error, telegram, bothub: found + noData + review + error - telegram };
  });
}

function overviewDatasets(ctx: Ctx, stateful: boolean): OverviewDataset[] {
  const launches = viewLaunches(ctx, stateful);
  const built = new Set(datasetsState(ctx).built.keys());
  return datasetList(ctx)
    .filter((d) => stateful || !built.has(d.id))
    .map((dataset) => {
      const own = launches.filter((l) => l.datasetId === dataset.id);
      const sum = (pick: (record: ReturnType<typeof overviewLaunch>) => number) =>
        own.reduce((total, l) => total + pick(overviewLaunch(ctx, l)), 0);
      const lastLaunch = own.reduce<number | null>((latest, l) => (latest === null || l.createdAt > latest ? l.createdAt : latest), null);
      return {
        id: dataset.id,
        name: dataset.name,
        state: dataset.state,
        member_count: dataset.member_count,
        created_at: dataset.created_at,
        jobs_total: sum((l) => l.jobs_total),
        found: sum((l) => l.found),
        no_data: sum((l) => l.no_data),
        review: sum((l) => l.review),
        errors: sum((l) => l.errors),
        in_work: sum((l) => (l.state === "running" || l.state === "queued" ? l.queued + l.in_flight : 0)),
        last_launch_at: lastLaunch === null ? null : iso(lastLaunch),
        methods: [...new Set(own.map((l) => l.method))],
      };
    });
}

export function overview(ctx: Ctx, stateful: boolean): Overview {
  const now = ctx.now();
  const offset = ctx.query.int("tz_offset_minutes") ?? 0;
  const showing = new Set(["running", "queued", "paused"]);
  const launches = viewLaunches(ctx, stateful).filter((l) => showing.has(l.state));
  const extra = ctx.switch("demo-dash") === "bothub-many" ? extraBothubLaunches(ctx) : [];
  return {
    generated_at: iso(now),
    tz_offset_minutes: offset,
    methods: lookupMethods(ctx, stateful),
    telegram: telegramLive(ctx, stateful),
    results_by_day: resultsByDay(ctx, now, offset),
    coverage: coverage(),
    datasets: overviewDatasets(ctx, stateful),
    launches: [...launches, ...extra].map((l) => overviewLaunch(ctx, l)),
    collections: placesCollections(ctx),
    latest_source_at: iso(now - 2 * dayMs),
  };
}

const pipelineSizes = { queued: [24, 1480], working: [2, 2], done: [30, 18230] } as const;
const doneResults = ["phone", "found", "no_data", "email", "no_data", "review", "phone", "error"] as const;
const doneStates: Record<(typeof doneResults)[number], PipelineJob["state"]> = {
  phone: "found",
  email: "found",
  found: "found",
  no_data: "no_data",
  review: "review",
  error: "terminal_error",
};

export function samplePipeline(ctx: Ctx): Pipeline {
  const now = ctx.now();
  const companies = universe();
  let job = 880000;
  const column = (name: keyof typeof pipelineSizes): Pipeline["queued"] => {
    if (ctx.scenario === "empty") return { total: 0, items: [] };
    const [count, total] = pipelineSizes[name];
    const items = Array.from({ length: count }, (_, i): PipelineJob => {
      const company = cycled(companies, job * 7);
      const method: MethodCode = job % 3 === 0 ? "telegram" : "bothub";
      const result = name === "done" ? cycled(doneResults, i) : null;
      const state = name === "queued" ? "queued" : name === "working" ? "running" : doneStates[result ?? "found"];
      const updated = now - (i + 1) * 37000;
      return {
        job_id: job++,
        state,
        campaign_id: method === "telegram" ? 5101 : 5102,
        method_code: method,
        updated_at: iso(updated),
        completed_at: name === "done" ? iso(updated) : null,
        organization_id: company.n,
        company_name: displayName(company),
        inn: company.org.inn,
        has_mobile: result === "phone",
        has_email: result === "email",
        result,
      };
    });
    return { total, items };
  };
  return { queued: column("queued"), working: column("working"), done: column("done") };
}

// Keeps the jobs of one method; each column's total shrinks by their share.
export function pipelineFor(ctx: Ctx, method: MethodCode | null): Pipeline {
  const all = samplePipeline(ctx);
  const limit = clampLimit(ctx.query.int("limit"), 50, 500);
  const keep = (column: Pipeline["queued"]) => {
    const items = method === null ? column.items : column.items.filter((j) => j.method_code === method);
    const share = column.items.length === 0 ? 0 : items.length / column.items.length;
    return { total: method === null ? column.total : Math.round(column.total * share), items: items.slice(0, limit) };
  };
  return { queued: keep(all.queued), working: keep(all.working), done: keep(all.done) };
}

export function systemStatus(ctx: Ctx): SystemStatus {
  const problem = ctx.scenario === "problem";
  const total = 512 * 1024 ** 3;
  const free = problem ? 3.2 * 1024 ** 3 : 187 * 1024 ** 3;
  return {
    status: problem ? "degraded" : "ok",
    database_ready: true,
    checked_at: iso(ctx.now()),
    disk: {
      path: "/srv/fenk",
      total_bytes: total,
      free_bytes: Math.round(free),
      free_gb: Math.round((free / 1024 ** 3) * 10) / 10,
      import_allowed: !problem,
      crawler_allowed: !problem,
    },
    memory: { used_percent: problem ? 91 : 46 },
  };
}

// Under "drop" or "slow", every call from 3 s after the first one fails.
export function dashboardArea(ctx: Ctx) {
  const mode = ctx.switch("demo-dash");
  if (mode === "drop" || mode === "slow") {
    const state = areaState<{ firstCall: number | null }>(ctx.world, "dash", () => ({ firstCall: null }));
    state.firstCall ??= ctx.now();
    if (ctx.now() - state.firstCall >= 3000) {
      const code = mode === "drop" ? "offline" : "timeout";
      return Promise.resolve().then(() => fail(0, code, code));
    }
  }
  const method = ctx.query.get("method");
  if (ctx.isGet && ctx.request.path === "/pipeline" && (method === "telegram" || method === "bothub")) {
    return Promise.resolve(pipelineFor(ctx, method));
  }
  return undefined;
}

const methodDisplayNames: Record<MethodCode, string> = { telegram: "Духлес", bothub: "BotHub" };

// A dataset's work per method, summed over its launches as the overview
// counts them: only running and queued launches hold work in progress.
export function datasetMethodRows(ctx: Ctx, datasetId: number, stateful: boolean): DatasetMethodRow[] {
  const rows = new Map<MethodCode, DatasetMethodRow>();
  for (const launch of viewLaunches(ctx, stateful).filter((l) => l.datasetId === datasetId)) {
    const record = overviewLaunch(ctx, launch);
    const live = launch.state === "running" || launch.state === "queued";
    const row = rows.get(launch.method) ?? {
      method_code: launch.method,
      display_name: methodDisplayNames[launch.method],
      enabled: true,
      queue_count: 0,
      running_count: 0,
      answered_count: 0,
      processing_count: 0,
      found_count: 0,
      review_count: 0,
      no_data_count: 0,
      error_count: 0,
    };
    row.queue_count += live ? record.queued : 0;
    row.running_count += live ? record.in_flight : 0;
    row.found_count += record.found;
    row.review_count += record.review;
    row.no_data_count += record.no_data;
    row.error_count += record.errors;
    rows.set(launch.method, row);
  }
  return [...rows.values()];
}
