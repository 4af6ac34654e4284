import type { IsoDate, IsoTime, MethodCode } from "./common";
import type { CampaignState, Dataset, LookupMethod } from "./datasets";
import type { EnrichmentState } from "./registry";

// What runs: the Dukhless runtime and the dashboards.

export type TelegramPhase = "stopped" | "starting" | "running" | "waiting_limit" | "problem";

export interface TelegramLive {
  // "stopped" when the server leaves it out.
  phase: TelegramPhase;
  pause_reason: string | null;
  queue: number;
  in_flight: number;
  parked: number;
  pending_campaigns: number;
  sent: { hour: number; day: number; week: number };
  caps: { gap_seconds: number; hour: number; day: number; week: number };
  next_send_at: IsoTime | null;
  eta_seconds: number | null;
  eta_finish_at: IsoTime | null;
  current: { company_name: string; campaign_id: number; started_at: IsoTime } | null;
}

export interface TelegramRuntime {
  robot: {
    enabled: boolean;
    state: string;
    pause_reason: string | null;
    last_error_code: string | null;
    last_success_at: IsoTime | null;
    last_heartbeat_at: IsoTime | null;
  };
  method: LookupMethod;
  handler_live: boolean;
  preflight: { ready: boolean; checked_at: IsoTime | null };
  live: TelegramLive;
}

export interface TelegramLogEntry {
  id: number;
  severity: "info" | "warning" | "error" | "critical";
  category: string;
  title: string;
  message: string;
  payload: Record<string, unknown> | string | null;
  created_at: IsoTime;
}

export interface OverviewDataset {
  id: number;
  name: string;
  state: Dataset["state"];
  member_count: number | null;
  created_at: IsoTime;
  jobs_total: number;
  found: number;
  no_data: number;
  review: number;
  errors: number;
  in_work: number;
  last_launch_at: IsoTime | null;
  methods: MethodCode[];
}

export interface OverviewLaunch {
  id: number;
  name: string;
  dataset_id: number;
  // Null when the server does not name it; the launch's own name stands in.
  dataset_name: string | null;
  method_code: MethodCode;
  state: CampaignState;
  created_at: IsoTime;
  started_at: IsoTime | null;
  estimated_unique_people: number | null;
  jobs_total: number;
  done: number;
  found: number;
  no_data: number;
  review: number;
  errors: number;
  queued: number;
  in_flight: number;
  eta_finish_at: IsoTime | null;
}

export interface Overview {
  generated_at: IsoTime;
  tz_offset_minutes: number;
  methods: LookupMethod[];
  telegram: TelegramLive;
  results_by_day: {
    day: IsoDate;
    found: number;
    no_data: number;
    review: number;
    error: number;
    telegram: number;
    bothub: number;
  }[];
  coverage: {
    companies: number;
    // A state the server does not count is left out.
    states: Partial<Record<EnrichmentState, number>>;
    with_mobile: number;
    with_email: number;
    checked: number;
  };
  datasets: OverviewDataset[];
  launches: OverviewLaunch[];
  collections: { id: number; title: string; state: string; done: number; total: number; collecting_map: boolean }[];
  latest_source_at: IsoTime | null;
}

export type JobState =
  "queued" | "running" | "answered" | "processing" | "found" | "no_data" | "review" | "retryable_error" | "terminal_error";

export type JobResult = "phone" | "email" | "found" | "no_data" | "review" | "error";

export interface PipelineJob {
  job_id: number;
  state: JobState;
  campaign_id: number;
  method_code: MethodCode;
  updated_at: IsoTime;
  completed_at: IsoTime | null;
  organization_id: number;
  company_name: string;
  inn: string | null;
  has_mobile: boolean;
  has_email: boolean;
  result: JobResult | null;
}

export interface PipelineColumn {
  total: number;
  items: PipelineJob[];
}

export interface Pipeline {
  queued: PipelineColumn;
  working: PipelineColumn;
  done: PipelineColumn;
}

export interface SystemStatus {
  status: string;
  database_ready: boolean;
  checked_at: IsoTime;
  // Null without a disk record; a size or flag the server leaves out is null.
  disk: {
    path: string | null;
    total_bytes: number | null;
    free_bytes: number | null;
    free_gb: number | null;
    import_allowed: boolean | null;
    crawler_allowed: boolean | null;
  } | null;
  memory: { used_percent: number | null } | null;
}
