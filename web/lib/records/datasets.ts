import type { Decimal, IsoTime, MethodCode } from "./common";

// Datasets, methods and launches.

export interface Dataset {
  id: number;
  name: string;
  description: string | null;
  state: "building" | "ready" | "failed";
  member_count: number | null;
  filter_snapshot: unknown;
  created_by: string | null;
  created_at: IsoTime;
  immutable_at: IsoTime | null;
  snapshot_task_id: string | number | null;
  snapshot_task_state: string | null;
  snapshot_error_code: string | null;
  snapshot_error_message_safe: string | null;
  snapshot_updated_at: IsoTime | null;
}

export interface TaskAccepted {
  accepted: boolean;
  task_id: string | number;
  state: string;
}

export interface DatasetBuild {
  dataset: Dataset;
  task: TaskAccepted;
}

export interface MethodCounters {
  queue_count: number;
  running_count: number;
  answered_count: number;
  processing_count: number;
  found_count: number;
  review_count: number;
  no_data_count: number;
  error_count: number;
}

export interface DatasetMethodRow extends MethodCounters {
  method_code: MethodCode;
  display_name?: string;
  enabled?: boolean;
}

export interface LookupMethod extends MethodCounters {
  id: number;
  code: MethodCode;
  display_name: string;
  enabled: boolean;
  state: string;
  rate_limit_per_second: Decimal | null;
  balance: Decimal | null;
  currency: "credits" | null;
  last_success_at: IsoTime | null;
  last_error_code: string | null;
  last_error_at: IsoTime | null;
  parked_count: number;
  report_count: number;
  mobile_found_count: number;
  spent_total: Decimal | null;
  today: { found: number; no_data: number; review: number };
}

export type CampaignState = "draft" | "queued" | "running" | "paused" | "complete" | "cancelled" | "failed";

export interface CampaignProgress {
  jobs_total: number;
  done_count: number;
  in_flight_count: number;
  queue_count: number;
  running_count: number;
  answered_count: number;
  processing_count: number;
  found_count: number;
  no_data_count: number;
  review_count: number;
  error_count: number;
}

export interface Campaign {
  id: number;
  name: string;
  dataset_id: number;
  method_code: MethodCode;
  state: CampaignState;
  estimated_unique_people: number | null;
  estimated_cost: Decimal | null;
  currency: string | null;
  created_at: IsoTime;
  started_at: IsoTime | null;
  completed_at: IsoTime | null;
  expanded: boolean;
  spent_total: Decimal | null;
  progress: CampaignProgress;
}

export interface CampaignAction {
  campaign: Campaign;
  unstarted_jobs: number;
}

export interface CampaignPreview {
  unique_people: number;
  eligible_people: number;
  already_searched: number;
  found_by_other_method: number;
  missing_required_key: number;
  estimated_seconds: number;
  estimated_cost: Decimal | null;
  currency: string | null;
  balance: Decimal | null;
  spent_total: Decimal | null;
  method_enabled: boolean;
  warnings: string[];
  skip_found_elsewhere: boolean;
  remaining_people: number;
  companies_total: number;
  companies_without_key: number;
  queue_ahead: number;
  estimated_finish_at: IsoTime | null;
  large_launch: boolean;
  large_launch_threshold: number;
}
