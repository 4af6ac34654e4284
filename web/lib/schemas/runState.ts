import * as v from "valibot";
import { lookupMethod } from "./datasets";
import type {
  Overview,
  OverviewDataset,
  OverviewLaunch,
  Pipeline,
  PipelineColumn,
  PipelineJob,
  SystemStatus,
  TelegramLive,
  TelegramLogEntry,
  TelegramRuntime,
} from "../records";
import {
  campaignState,
  code,
  count,
  countOrNull,
  countsByName,
  flag,
  flagOrNull,
  itemsOf,
  looseCount,
  methodCode,
  orNull,
  rec,
  type Schema,
  text,
  textOrNull,
  listOf,
} from "./base";

// What runs: the Dukhless runtime and the dashboards.

const telegramLive: Schema<TelegramLive> = rec({
  phase: v.nullish(code<TelegramLive["phase"]>(), "stopped"),
  pause_reason: textOrNull,
  queue: looseCount,
  in_flight: looseCount,
  parked: looseCount,
  pending_campaigns: looseCount,
  sent: rec({ hour: looseCount, day: looseCount, week: looseCount }),
  caps: rec({ gap_seconds: looseCount, hour: looseCount, day: looseCount, week: looseCount }),
  next_send_at: textOrNull,
  eta_seconds: countOrNull,
  eta_finish_at: textOrNull,
  current: orNull(rec({ company_name: text, campaign_id: count, started_at: text })),
});

export const telegramRuntime: Schema<TelegramRuntime> = rec({
  robot: rec({
    enabled: flag,
    state: text,
    pause_reason: textOrNull,
    last_error_code: textOrNull,
    last_success_at: textOrNull,
    last_heartbeat_at: textOrNull,
  }),
  method: lookupMethod,
  handler_live: flag,
  preflight: rec({ ready: flag, checked_at: textOrNull }),
  live: telegramLive,
});

export const telegramLogs = itemsOf<TelegramLogEntry>(
  rec({
    id: count,
    severity: code<TelegramLogEntry["severity"]>(),
    category: text,
    title: text,
    message: text,
    payload: orNull(v.union([v.record(text, v.unknown()), text])),
    created_at: text,
  }),
);

const overviewDataset: Schema<OverviewDataset> = rec({
  id: count,
  name: text,
  state: code<OverviewDataset["state"]>(),
  member_count: countOrNull,
  created_at: text,
  jobs_total: count,
  found: count,
  no_data: count,
  review: count,
  errors: count,
  in_work: count,
  last_launch_at: textOrNull,
  methods: listOf(methodCode),
});

const overviewLaunch: Schema<OverviewLaunch> = rec({
  id: count,
  name: text,
  dataset_id: count,
  dataset_name: textOrNull,
  method_code: methodCode,
  state: campaignState,
  created_at: text,
  started_at: textOrNull,
  estimated_unique_people: countOrNull,
  jobs_total: looseCount,
  done: looseCount,
  found: looseCount,
  no_data: looseCount,
  review: looseCount,
  errors: looseCount,
  queued: looseCount,
  in_flight: looseCount,
  eta_finish_at: textOrNull,
});

export const overview: Schema<Overview> = rec({
  generated_at: text,
  tz_offset_minutes: count,
  methods: listOf(lookupMethod),
  telegram: telegramLive,
  results_by_day: listOf(rec({ day: text, found: count, no_data: count, review: count, error: count, telegram: count, bothub: count })),
  coverage: rec({
    companies: count,
    states: countsByName,
    with_mobile: count,
    with_email: count,
    checked: count,
  }),
  datasets: listOf(overviewDataset),
  launches: listOf(overviewLaunch),
  collections: listOf(rec({ id: count, title: text, state: text, done: looseCount, total: looseCount, collecting_map: flag })),
  latest_source_at: textOrNull,
});

const pipelineJob: Schema<PipelineJob> = rec({
  job_id: count,
  state: code<PipelineJob["state"]>(),
  campaign_id: count,
  method_code: methodCode,
  updated_at: text,
  completed_at: textOrNull,
  organization_id: count,
  company_name: text,
  inn: textOrNull,
  has_mobile: flag,
  has_email: flag,
  result: orNull(code<NonNullable<PipelineJob["result"]>>()),
});

const pipelineColumn: Schema<PipelineColumn> = rec({ total: count, items: listOf(pipelineJob, { distinctBy: "job_id" }) });

export const pipeline: Schema<Pipeline> = rec({
  queued: pipelineColumn,
  working: pipelineColumn,
  done: pipelineColumn,
});

export const systemStatus: Schema<SystemStatus> = rec({
  status: text,
  database_ready: flag,
  checked_at: text,
  disk: orNull(
    rec({
      path: textOrNull,
      total_bytes: countOrNull,
      free_bytes: countOrNull,
      free_gb: countOrNull,
      import_allowed: flagOrNull,
      crawler_allowed: flagOrNull,
    }),
  ),
  memory: orNull(rec({ used_percent: countOrNull })),
});
