import * as v from "valibot";
import type {
  Campaign,
  CampaignAction,
  CampaignPreview,
  CampaignProgress,
  Dataset,
  DatasetBuild,
  DatasetMethodRow,
  LookupMethod,
  TaskAccepted,
} from "../records";
import {
  anything,
  campaignState,
  code,
  count,
  counterEntries,
  countOrNull,
  cursorPage,
  flag,
  idOrText,
  looseCount,
  methodCode,
  orNull,
  rec,
  type Schema,
  text,
  textOrNull,
  listOf,
} from "./base";

// Datasets, methods and launches.

export const dataset: Schema<Dataset> = rec({
  id: count,
  name: text,
  description: textOrNull,
  state: code<Dataset["state"]>(),
  member_count: countOrNull,
  filter_snapshot: anything,
  created_by: textOrNull,
  created_at: text,
  immutable_at: textOrNull,
  snapshot_task_id: orNull(idOrText),
  snapshot_task_state: textOrNull,
  snapshot_error_code: textOrNull,
  snapshot_error_message_safe: textOrNull,
  snapshot_updated_at: textOrNull,
});

export const datasetPage = cursorPage(dataset);

export const taskAccepted: Schema<TaskAccepted> = rec({ accepted: flag, task_id: idOrText, state: text });

export const datasetBuild: Schema<DatasetBuild> = rec({ dataset, task: taskAccepted });

export const datasetMethods = listOf<DatasetMethodRow>(
  rec({ ...counterEntries, method_code: methodCode, display_name: v.optional(text), enabled: v.optional(flag) }),
  { distinctBy: "method_code" },
);

export const lookupMethod: Schema<LookupMethod> = rec({
  ...counterEntries,
  id: count,
  code: methodCode,
  display_name: text,
  enabled: flag,
  state: text,
  rate_limit_per_second: textOrNull,
  balance: textOrNull,
  currency: orNull(code<"credits">()),
  last_success_at: textOrNull,
  last_error_code: textOrNull,
  last_error_at: textOrNull,
  parked_count: looseCount,
  report_count: looseCount,
  mobile_found_count: looseCount,
  spent_total: textOrNull,
  today: rec({ found: looseCount, no_data: looseCount, review: looseCount }),
});

export const lookupMethods = listOf(lookupMethod);

const campaignProgress: Schema<CampaignProgress> = rec({
  jobs_total: count,
  done_count: count,
  in_flight_count: count,
  queue_count: count,
  running_count: count,
  answered_count: count,
  processing_count: count,
  found_count: count,
  no_data_count: count,
  review_count: count,
  error_count: count,
});

export const campaign: Schema<Campaign> = rec({
  id: count,
  name: text,
  dataset_id: count,
  method_code: methodCode,
  state: campaignState,
  estimated_unique_people: countOrNull,
  estimated_cost: textOrNull,
  currency: textOrNull,
  created_at: text,
  started_at: textOrNull,
  completed_at: textOrNull,
  expanded: flag,
  spent_total: textOrNull,
  progress: campaignProgress,
});

export const campaignPage = cursorPage(campaign);

export const campaignAction: Schema<CampaignAction> = rec({ campaign, unstarted_jobs: count });

export const campaignPreview: Schema<CampaignPreview> = rec({
  unique_people: count,
  eligible_people: count,
  already_searched: count,
  found_by_other_method: count,
  missing_required_key: count,
  estimated_seconds: count,
  estimated_cost: textOrNull,
  currency: textOrNull,
  balance: textOrNull,
  spent_total: textOrNull,
  method_enabled: flag,
  warnings: listOf(text),
  skip_found_elsewhere: flag,
  remaining_people: count,
  companies_total: count,
  companies_without_key: count,
  queue_ahead: count,
  estimated_finish_at: textOrNull,
  large_launch: flag,
  large_launch_threshold: count,
});
