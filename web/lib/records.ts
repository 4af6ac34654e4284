// The server's JSON records as the interface reads them, with the server's
// field names. The server may send more; only these fields are relied on.
// Times are ISO 8601 texts; money, balances, rates and confidences stay
// decimal texts so that no value is rounded on the way. Every answer is held
// to its record by the schemas of `schemas.ts`; a closed set of codes names
// the values the server documents, yet another code can still arrive, and
// the pages label it neutrally. Counts that the pages read as "a number or a
// numeric text, else 0" reach them already as numbers.

export type Decimal = string;
export type IsoTime = string;
export type IsoDate = string;

export type MethodCode = "telegram" | "bothub";

export interface CursorPage<T> {
  items: T[];
  // Null on the last page.
  next_cursor: string | null;
  total?: number | null;
}

// Identity

export interface CurrentUser {
  name: string;
  role: "owner" | "member";
  key_id: number;
  legacy: boolean;
}

export interface AccessKey {
  id: number;
  name: string;
  role: "owner" | "member";
  prefix: string;
  legacy: boolean;
  created_at: IsoTime;
  created_by: string | null;
  last_used_at: IsoTime | null;
  revoked_at: IsoTime | null;
}

export interface IssuedAccessKey extends AccessKey {
  key: string;
}

// Register

export type EnrichmentState = "found" | "email_only" | "review" | "searched_no_data" | "pending" | "not_searched";

export interface Region {
  code: string;
  name: string | null;
  federal_district?: string | null;
}

export interface CodeName {
  code: string;
  name: string;
}

export interface Organization {
  id: number;
  entity_type: "legal_entity" | "individual_entrepreneur";
  jurisdiction: string | null;
  inn: string | null;
  ogrn: string | null;
  kpp: string | null;
  name_short: string | null;
  name_full: string | null;
  status: string | null;
  registration_date: IsoDate | null;
  termination_date: IsoDate | null;
  region: Region | null;
  legal_form: CodeName | null;
  primary_okved: CodeName | null;
  address: string | null;
  authorized_capital: Decimal | null;
  latest_finance: { year: number; revenue: Decimal | null; profit: Decimal | null; company_value: Decimal | null } | null;
  latest_staff: { year: number; employee_count: number | null } | null;
  sme: string | boolean | null;
  contacts_coverage: { mobile: boolean; email: boolean; telegram: boolean };
  enrichment_state: EnrichmentState;
  source_freshness: IsoTime | null;
}

export interface Officer {
  person_id: number;
  full_name: string;
  personal_inn: string | null;
  birth_date: IsoDate | null;
  identity_state: string | null;
  role: string | null;
  is_current: boolean;
  last_congratulated_year: number | null;
  source: string | null;
  observed_at: IsoTime | null;
}

export interface OrganizationContact {
  person_id: number | null;
  contact_kind: string;
  normalized_value: string;
  display_value: string;
  is_primary: boolean;
  confidence: Decimal | null;
  source: string | null;
  sources: string[];
  observed_at: IsoTime | null;
  last_confirmed_at: IsoTime | null;
}

export interface EnrichmentJob {
  job_id: number;
  person_id: number | null;
  method: MethodCode | string;
  query_kind: string | null;
  state: string;
  parse_version: string | number | null;
  error_code: string | null;
  created_at: IsoTime;
  updated_at: IsoTime | null;
  completed_at: IsoTime | null;
}

export interface OrganizationCard extends Organization {
  officers: Officer[];
  activities: { code: string; name: string; is_primary: boolean }[];
  people: Officer[];
  contacts: OrganizationContact[];
  enrichment: EnrichmentJob[];
}

export interface RegistrySummary {
  total: number;
  with_mobile: number;
  with_email: number;
  with_telegram: number;
  unique_current_people: number;
  latest_source_at: IsoTime | null;
  with_mobile_percent: number;
  with_email_percent: number;
  with_telegram_percent: number;
}

// The register's query, field by field as the server reads it. Also the
// filter of a dataset, which may instead name the companies.
export interface RegistryQuery {
  q?: string | null;
  entity_type?: string[] | null;
  okved?: string[] | null;
  okved_mode?: string | null;
  region?: string[] | null;
  federal_district?: string[] | null;
  legal_form?: string[] | null;
  registered_from?: string | null;
  registered_to?: string | null;
  employees_min?: number | null;
  employees_max?: number | null;
  revenue_min?: number | null;
  revenue_max?: number | null;
  has_mobile?: boolean | null;
  has_email?: boolean | null;
  enrichment_state?: EnrichmentState[] | null;
  dataset_id?: number | null;
}

export type DatasetFilter = RegistryQuery | { organization_ids: number[] };

export interface OkvedLookup {
  code: string;
  name: string;
  parent_code: string | null;
  section: string | null;
  has_children: boolean;
}

export interface RegionLookup {
  code: string;
  name: string;
  federal_district: string | null;
}

// Datasets, methods and launches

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

// Dashboards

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

// Review queue, imports, exports

export interface ReviewSummary {
  groups: { reason_code: string; open_count: number; oldest_at: IsoTime | null; newest_at: IsoTime | null }[];
  open_items: number;
  open_jobs: number;
}

export interface ReviewItem {
  id: number;
  reason_code: string;
  organization_name: string;
  organization_inn: string | null;
  method_code: MethodCode;
  created_at: IsoTime;
}

export interface ImportRun {
  id: number;
  mode: "dry_run" | "apply";
  parent_run_id: number | null;
  state: "queued" | "running" | "complete" | "failed" | "quarantined";
  file_name: string;
  new_count: number;
  updated_count: number;
  duplicate_count: number;
  conflict_count: number;
  quarantined_count: number;
  decision_fingerprint: string | null;
  created_at: IsoTime;
  completed_at: IsoTime | null;
}

export type ExportFormat = "xlsx" | "csv" | "jsonl";

export interface ExportTask {
  task_id: string | number;
  state: string;
  export_id: string | null;
  files: string[];
  // Rows per file extension or base name; `xlsx_truncated_sheets` when a workbook was cut.
  // Read through a number check, so a count the server writes as text still counts.
  row_counts: Record<string, unknown>;
  error_code: string | null;
}

// Places

export interface PlacesTargetCounts {
  places: number;
  with_site: number;
  reviews_done: number;
  sites_done: number;
  egrul_done: number;
  director_found: number;
  director_phone: number;
  director_email: number;
  director_personal: number;
  // Null when the server does not count it.
  any_mobile: number | null;
  org_mobile: number;
  reliable_a: number;
  reliable_b: number;
  reliable_c: number;
  closed: number;
}

export interface PlacesTarget {
  id: number;
  city_code: string;
  city_name: string;
  business_type_code: string;
  business_type_label: string;
  state: "active" | "paused" | "done";
  priority: number;
  created_at: IsoTime;
  collect: {
    state: string;
    tiles_total: number;
    tiles_done: number;
    tiles_incomplete: number;
    last_collected_at: IsoTime | null;
    next_at: IsoTime | null;
  };
  counts: PlacesTargetCounts;
  spent_usd: Decimal | number | null;
  work_left: number | null;
}

export interface PlacesOverview {
  robot: {
    enabled: boolean;
    continuous: boolean;
    state: string;
    pause_reason: string | null;
    paused_until: IsoTime | null;
    last_success_at: IsoTime | null;
    worker_stale: boolean;
    last_heartbeat_at: IsoTime | null;
  };
  // Amounts of money come as decimal texts or as numbers.
  today: {
    date: IsoDate;
    places_started: number;
    daily_quota: number;
    spent_usd: Decimal | number;
    daily_usd_limit: Decimal | number;
  };
  month: { spent_usd: Decimal | number; monthly_usd_limit: Decimal | number };
  key: { limit_usd: Decimal | number | null; remaining_usd: Decimal | number | null; checked_at: IsoTime | null };
  resources: {
    code: string;
    label: string;
    state: string;
    reason: string | null;
    paused_until: IsoTime | null;
    requests_today: number;
  }[];
  models: { extract: string | null; search: string | null };
  targets: PlacesTarget[];
  background: { twogis_left: number; heads_left: number } | null;
}

export interface RobotState {
  enabled: boolean;
  continuous: boolean;
  state: string;
}

export interface PlaceDirector {
  fio: string | null;
  post: string | null;
  phone: string | null;
  phone_kind: "mobile" | "direct" | "general" | null;
  phone_shared: boolean;
  email: string | null;
  reliability: "A" | "B" | "C" | null;
}

export interface PlaceRow {
  id: number;
  title: string;
  subtype: string | null;
  subtype_label: string | null;
  address: string | null;
  okrug_short: string | null;
  district: string | null;
  site_url: string | null;
  phones: string[];
  rating: Decimal | number | null;
  ratings_count: number | null;
  reviews_count: number | null;
  reply_share: Decimal | number | null;
  negative_12m: number | null;
  verified_owner: boolean | null;
  director: PlaceDirector | null;
  org_mobile: string | null;
  org_mobile_source: string | null;
  org_phone: string | null;
  messengers: { type: string; href: string; phone: string | null }[];
  stages: { reviews: string; site: string; egrul: string; extract: string; search: string };
  yandex_url: string | null;
  rating_2gis: Decimal | number | null;
  reviews_2gis: number | null;
  twogis_url: string | null;
  call_reason: string | null;
  inn: string | null;
}

export interface PlacesPage extends CursorPage<PlaceRow> {
  counts?: Record<string, number>;
}

export interface PlaceCard extends PlaceRow {
  sources: {
    source: string;
    external_id: string;
    title: string;
    address: string | null;
    url: string | null;
    rating: Decimal | number | null;
    ratings_count: number | null;
    reviews_count: number | null;
    verified_owner: boolean | null;
    advert: boolean | null;
    categories: string[];
    aspects: unknown;
    last_seen_at: IsoTime | null;
  }[];
  findings: {
    subject: string;
    field: string;
    value: string;
    source: string;
    model: string | null;
    url: string | null;
    verified: boolean;
    match_level: string | null;
    near_fio: boolean | null;
    phone_kind: string | null;
    observed_at: IsoTime | null;
  }[];
  reviews: {
    total: number;
    sample: number;
    replied: number;
    negative: number;
    negative_12m: number;
    negative_12m_unanswered: number;
    last_review_at: IsoTime | null;
    last_negative_at: IsoTime | null;
    fetched_at: IsoTime | null;
  };
  egrul: {
    inn: string | null;
    ogrn: string | null;
    kpp: string | null;
    name_full: string | null;
    name_short: string | null;
    heads: unknown[];
    reg_date: IsoDate | null;
    liquidated: boolean;
  } | null;
}

export interface PlaceEnrichmentMethod {
  method_code: MethodCode;
  available: boolean;
  blocked_reason: string | null;
  state: string;
  unit_cost: Decimal | null;
  currency: string | null;
  phase: string | null;
  pause_reason: string | null;
  job_id: number | null;
  requested_at: IsoTime | null;
  queue_ahead: number | null;
  eta_at: IsoTime | null;
  finished_at: IsoTime | null;
}

export interface PlaceEnrichment {
  place_id: number;
  inn: string | null;
  head: { fio: string; post: string | null; matches_director: boolean } | null;
  head_inn: "ready" | "waiting" | "missing" | "no_inn" | "closed";
  egrul_wait_until: IsoTime | null;
  methods: PlaceEnrichmentMethod[];
  contacts: { kind: string; value: string; normalized: string | null; source: string; observed_at: IsoTime | null }[];
}

export interface PlacesSummaryCounts {
  places: number;
  with_site: number;
  director_found: number;
  director_phone: number;
  // Null when the server does not count it.
  any_mobile: number | null;
  avg_rating: number | null;
  low_reply: number;
  negative_12m: number;
  closed: number;
}

export interface PlacesSummary {
  target_id: number;
  okrugs: {
    name: string;
    short: string;
    counts: PlacesSummaryCounts;
    districts: { id: number; name: string; counts: PlacesSummaryCounts }[];
  }[];
  unassigned: PlacesSummaryCounts;
}

export interface PilotRun {
  id: number;
  created_at: IsoTime;
  state: "queued" | "running" | "done" | "stopped" | "failed";
  sample_size: number;
  budget_usd: Decimal | number;
  spent_usd: Decimal | number;
  rows: {
    profile: string;
    purpose: string;
    model: string;
    schools: number;
    fio_correct: number;
    fio_wrong: number;
    fio_missing: number;
    contact_verified: number;
    precision: number | null;
    hallucinations: number;
    hard_gain: number;
    cost_per_school_usd: Decimal | number | null;
    latency_p95_ms: number | null;
    format_failures: number;
  }[];
  decision: { extract: string | null; search: string | null };
}

export interface HandoffResult {
  organization_ids: number[];
  places: number;
  ready: number;
  waiting_head_inn: number;
  without_inn: number;
  without_head_inn: number;
  closed: number;
}

// The filter of the places list, as GET /places reads it.
export interface PlacesFilter {
  target_id: number;
  district_id?: number | null;
  okrug?: string | null;
  subtype?: string | null;
  q?: string | null;
  phone?: string | null;
  phone_kind?: string | null;
  rating_below?: number | null;
}

export interface City {
  code: string;
  name: string;
}

export interface BusinessType {
  code: string;
  label: string;
  group: string;
}

// Staff and birthdays

export interface BotAdmin {
  username: string;
  enabled: boolean;
  connected: boolean;
}

export interface StaffOverview {
  totals: {
    callers_on_line: number;
    callers_active: number;
    calls_today: number;
    talks_today: number;
    leads_in_work: number;
    leads_in_pool: number;
    archive_due: number;
  };
  open_alerts: number;
  bot: { state: string; username: string | null; link: string | null; last_poll_ok_at: IsoTime | null };
  admins: BotAdmin[];
  unknown_attempts: { username: string | null; name: string | null; at: IsoTime }[];
}

export interface Caller {
  id: number;
  name: string;
  username: string | null;
  tg_name: string | null;
  state: "invited" | "active" | "paused" | "blocked";
  bound: boolean;
  online: boolean;
  last_seen_at: IsoTime | null;
  paused_by: string | null;
  pause_reason: string | null;
  max_touches: number;
  open_alerts: number;
  today: { calls: number; touches: number; talks: number };
  queue: { total: number; due_now: number };
}

export interface CallerStats {
  period: StaffPeriod;
  calls: number;
  revealed: number;
  busy: number;
  rejected: number;
  talks: number;
  not_target: number;
  not_exists: number;
  exhausted: number;
  skips: number;
  possible_talks: number;
  avg_interval_s: number | null;
  active_minutes: number;
  first_at: IsoTime | null;
  last_at: IsoTime | null;
  days: { date: IsoDate; calls: number; talks: number }[];
}

export type StaffPeriod = "today" | "7d" | "30d";

export interface StaffPack {
  id: number;
  name: string;
  caller_id: number | null;
  caller_name: string | null;
  lead_count: number;
  fresh: number;
  retry: number;
  talked: number;
  archived: number;
  due_now: number;
  reason: string | null;
  created_at: IsoTime;
  assigned_at: IsoTime | null;
}

export interface StaffAlert {
  id: number;
  caller_id: number;
  caller_name: string;
  caller_username: string | null;
  rule: string;
  title: string;
  details: Record<string, unknown>;
  severity: string;
  auto_paused: boolean;
  created_at: IsoTime;
  resolution: "ok" | "paused" | "blocked" | null;
  resolved_by: string | null;
  resolved_at: IsoTime | null;
}

export interface CallerDetail {
  caller: Caller;
  stats: CallerStats;
  packs: StaffPack[];
  alerts: StaffAlert[];
}

export interface Invite {
  link: string;
  text: string;
}

export type TouchOutcome = "busy" | "rejected" | "talk" | "not_exists" | "not_target";

export interface CallerTouch {
  id: number;
  at: IsoTime;
  person_name: string | null;
  company: string | null;
  phone: string;
  phone_kind: string | null;
  outcome: TouchOutcome | null;
  marks: unknown;
  max_touches: number;
  time_on_number_s: number | null;
  possible_talk: boolean;
  comment: string | null;
}

export type ArchiveReason = "no_answer" | "not_target" | "not_exists" | "closed";

export interface ArchiveLead {
  lead_id: number;
  person_name: string | null;
  company: string | null;
  phone: string;
  phone_kind: string | null;
  reason: ArchiveReason;
  marks: unknown;
  note: string | null;
  archived_at: IsoTime;
  caller_name: string | null;
  due: boolean;
  revisit_at: IsoTime | null;
}

export interface ArchivePage extends CursorPage<ArchiveLead> {
  counts?: Record<ArchiveReason | "due", number>;
}

export interface StaffSearchHit {
  lead_id: number;
  company: string | null;
  person_name: string | null;
  caller_name: string | null;
  state: string;
  last_outcome: TouchOutcome | null;
  last_touch_at: IsoTime | null;
  touches: number;
}

export type PackSource =
  | {
      kind: "places";
      target_id: number;
      place_ids?: number[] | null;
      district_id?: number | null;
      phone?: string | null;
      phone_kind?: string | null;
      rating_below?: number | null;
      only_mobile?: boolean | null;
    }
  | { kind: "dataset"; dataset_id: number }
  | { kind: "registry"; filter: DatasetFilter }
  | { kind: "archive"; lead_ids: number[] };

export interface PackRequest {
  source: PackSource;
  // Ascending.
  caller_ids: number[];
}

export interface PackCreateRequest extends PackRequest {
  // Null when left empty.
  name: string | null;
  reason: string | null;
}

export interface PackPreview {
  will_add: number;
  selected: number;
  too_many: boolean;
  suggested_name: string;
  by_kind: { director_mobile: number; director_direct: number; person_mobile: number; office: number };
  // `caller_id` null: the part that goes to the common pool.
  per_caller: { caller_id: number | null; name: string; count: number }[];
  skipped_with_callers: { name: string; count: number }[];
  skipped_in_pool: number;
  no_phone: number;
  archived: number;
  closed: number;
  duplicates: number;
}

export interface PacksCreated {
  packs: { id: number; caller_id: number | null; caller_name: string | null; lead_count: number; name: string }[];
  preview: PackPreview;
}

export interface BirthdayPerson {
  person_id: number;
  full_name: string;
  birth_date: IsoDate;
  age: number | null;
  identity_state: string | null;
  phones: { e164: string; display: string; primary: boolean; whatsapp_url: string | null; telegram_url: string | null }[];
  telegram_username: string | null;
  telegram_username_url: string | null;
  companies: {
    organization_id: number;
    name: string;
    inn: string | null;
    role: string | null;
    revenue: Decimal | null;
    revenue_year: number | null;
  }[];
  companies_total: number;
}

export interface BirthdayCalendar {
  timezone: string;
  today: IsoDate;
  total_today: number;
  days: { date: IsoDate; items: BirthdayPerson[] }[];
}

// The shell's own records

export interface SettingsView {
  baseUrl: string;
  hasToken: boolean;
}

// Payloads of the update events and the answer of `updates_pending`.
export interface UpdateAnnounce {
  version: string;
  notes: string | null;
  manual: boolean;
}

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  percent: number | null;
}

export interface UpdateFailure {
  message: string;
  visible: boolean;
}

export interface PendingUpdate {
  version: string;
  notes: string | null;
}
