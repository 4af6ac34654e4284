import * as v from "valibot";
import type { PickedImportFile } from "./apiEndpoints";
import { badAnswerError } from "./apiError";
import type {
  AccessKey,
  ArchiveLead,
  ArchivePage,
  BirthdayCalendar,
  BirthdayPerson,
  BotAdmin,
  BusinessType,
  Caller,
  CallerDetail,
  CallerStats,
  CallerTouch,
  Campaign,
  CampaignAction,
  CampaignPreview,
  CampaignProgress,
  City,
  CodeName,
  CurrentUser,
  CursorPage,
  Dataset,
  DatasetBuild,
  DatasetMethodRow,
  EnrichmentJob,
  ExportTask,
  HandoffResult,
  ImportRun,
  Invite,
  IssuedAccessKey,
  LookupMethod,
  MethodCounters,
  OkvedLookup,
  Officer,
  Organization,
  OrganizationCard,
  OrganizationContact,
  Overview,
  OverviewDataset,
  OverviewLaunch,
  PackPreview,
  PacksCreated,
  PilotRun,
  Pipeline,
  PipelineColumn,
  PipelineJob,
  PlaceCard,
  PlaceDirector,
  PlaceEnrichment,
  PlaceEnrichmentMethod,
  PlaceRow,
  PlacesOverview,
  PlacesPage,
  PlacesSummary,
  PlacesSummaryCounts,
  PlacesTarget,
  PlacesTargetCounts,
  Region,
  RegionLookup,
  RegistrySummary,
  ReviewItem,
  ReviewSummary,
  RobotState,
  SettingsView,
  StaffAlert,
  StaffOverview,
  StaffPack,
  StaffSearchHit,
  SystemStatus,
  TaskAccepted,
  TelegramLive,
  TelegramLogEntry,
  TelegramRuntime,
} from "./records";

// The schema of every record the interface reads, each typed against its
// record so that the two cannot part. Objects let any further fields through;
// what a page computes with is held to its type: lists are lists, rows are
// objects, texts are texts, counts are numbers. A member the record allows
// to be null may also be left out, and then reads as null.

type Schema<T> = v.GenericSchema<unknown, T>;

const text = v.string();
const count = v.number();
const flag = v.boolean();
// A member the interface passes on without reading; it may be left out.
const anything = v.optional(v.unknown()) as Schema<unknown>;

const orNull = <T>(schema: Schema<T>) => v.nullish(schema, null);
const textOrNull = orNull(text);
const countOrNull = orNull(count);
const flagOrNull = orNull(flag);

// A closed set of the server's codes. A code outside the set still passes:
// the pages give an unknown code a neutral label instead of failing the page.
const code = <T extends string>(): Schema<T> => text as Schema<string> as Schema<T>;

// Ids the server may give as numbers or texts.
const idOrText = v.union([count, text]);
// A decimal text; a few fields may come as plain numbers, the places' money among them.
const decimalOrNumber = v.union([text, count]);
const money = decimalOrNumber;
const moneyOrNull = orNull(money);
const countsByName = v.record(text, count);

// A count that the pages read as a number or a numeric text, anything else,
// a missing one included, as 0.
const numberOrZero = (value: unknown): number => {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
};
const looseCount = v.optional(v.pipe(v.unknown(), v.transform(numberOrZero)), 0);

const rec = v.looseObject;

// Null or left out on the last page.
const nextCursor = orNull(text);

const cursorPage = <T>(row: Schema<T>): Schema<CursorPage<T>> =>
  rec({ items: v.array(row), next_cursor: nextCursor, total: v.optional(v.nullable(count)) });

const itemsOf = <T>(row: Schema<T>): Schema<{ items: T[] }> => rec({ items: v.array(row) });

// ---------------------------------------------------------------------------
// Identity

const role = code<CurrentUser["role"]>();

export const currentUser: Schema<CurrentUser> = rec({ name: text, role, key_id: count, legacy: flag });

const accessKeyEntries = {
  id: count,
  name: text,
  role,
  prefix: text,
  legacy: flag,
  created_at: text,
  created_by: textOrNull,
  last_used_at: textOrNull,
  revoked_at: textOrNull,
};

export const accessKey: Schema<AccessKey> = rec(accessKeyEntries);
export const accessKeys = itemsOf(accessKey);
export const issuedAccessKey: Schema<IssuedAccessKey> = rec({ ...accessKeyEntries, key: text });

// ---------------------------------------------------------------------------
// Register

const region: Schema<Region> = rec({ code: text, name: textOrNull, federal_district: v.optional(v.nullable(text)) });
const codeName: Schema<CodeName> = rec({ code: text, name: text });

const organizationEntries = {
  id: count,
  entity_type: code<Organization["entity_type"]>(),
  jurisdiction: textOrNull,
  inn: textOrNull,
  ogrn: textOrNull,
  kpp: textOrNull,
  name_short: textOrNull,
  name_full: textOrNull,
  status: textOrNull,
  registration_date: textOrNull,
  termination_date: textOrNull,
  region: orNull(region),
  legal_form: orNull(codeName),
  primary_okved: orNull(codeName),
  address: textOrNull,
  authorized_capital: textOrNull,
  latest_finance: orNull(rec({ year: count, revenue: textOrNull, profit: textOrNull, company_value: textOrNull })),
  latest_staff: orNull(rec({ year: count, employee_count: countOrNull })),
  sme: orNull(v.union([text, flag])),
  contacts_coverage: rec({ mobile: flag, email: flag, telegram: flag }),
  enrichment_state: code<Organization["enrichment_state"]>(),
  source_freshness: textOrNull,
};

export const organization: Schema<Organization> = rec(organizationEntries);
export const organizationPage = cursorPage(organization);

const officer: Schema<Officer> = rec({
  person_id: count,
  full_name: text,
  personal_inn: textOrNull,
  birth_date: textOrNull,
  identity_state: textOrNull,
  role: textOrNull,
  is_current: flag,
  last_congratulated_year: countOrNull,
  source: textOrNull,
  observed_at: textOrNull,
});

const organizationContact: Schema<OrganizationContact> = rec({
  person_id: countOrNull,
  contact_kind: text,
  normalized_value: text,
  display_value: text,
  is_primary: flag,
  confidence: textOrNull,
  source: textOrNull,
  sources: v.array(text),
  observed_at: textOrNull,
  last_confirmed_at: textOrNull,
});

const enrichmentJob: Schema<EnrichmentJob> = rec({
  job_id: count,
  person_id: countOrNull,
  method: text,
  query_kind: textOrNull,
  state: text,
  parse_version: orNull(idOrText),
  error_code: textOrNull,
  created_at: text,
  updated_at: textOrNull,
  completed_at: textOrNull,
});

export const organizationCard: Schema<OrganizationCard> = rec({
  ...organizationEntries,
  officers: v.array(officer),
  activities: v.array(rec({ code: text, name: text, is_primary: flag })),
  people: v.array(officer),
  contacts: v.array(organizationContact),
  enrichment: v.array(enrichmentJob),
});

export const registrySummary: Schema<RegistrySummary> = rec({
  total: count,
  with_mobile: count,
  with_email: count,
  with_telegram: count,
  unique_current_people: count,
  latest_source_at: textOrNull,
  with_mobile_percent: count,
  with_email_percent: count,
  with_telegram_percent: count,
});

export const okvedLookups = itemsOf<OkvedLookup>(
  rec({ code: text, name: text, parent_code: textOrNull, section: textOrNull, has_children: flag }),
);

export const regionLookups = itemsOf<RegionLookup>(rec({ code: text, name: text, federal_district: textOrNull }));

// ---------------------------------------------------------------------------
// Datasets, methods and launches

const methodCode = code<LookupMethod["code"]>();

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

const counterEntries = {
  queue_count: looseCount,
  running_count: looseCount,
  answered_count: looseCount,
  processing_count: looseCount,
  found_count: looseCount,
  review_count: looseCount,
  no_data_count: looseCount,
  error_count: looseCount,
} satisfies Record<keyof MethodCounters, Schema<number>>;

export const datasetMethods = v.array<Schema<DatasetMethodRow>>(
  rec({ ...counterEntries, method_code: methodCode, display_name: v.optional(text), enabled: v.optional(flag) }),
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

export const lookupMethods = v.array(lookupMethod);

const campaignState = code<Campaign["state"]>();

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
  warnings: v.array(text),
  skip_found_elsewhere: flag,
  remaining_people: count,
  companies_total: count,
  companies_without_key: count,
  queue_ahead: count,
  estimated_finish_at: textOrNull,
  large_launch: flag,
  large_launch_threshold: count,
});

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

// ---------------------------------------------------------------------------
// Dashboards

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
  methods: v.array(methodCode),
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
  methods: v.array(lookupMethod),
  telegram: telegramLive,
  results_by_day: v.array(rec({ day: text, found: count, no_data: count, review: count, error: count, telegram: count, bothub: count })),
  coverage: rec({
    companies: count,
    states: countsByName,
    with_mobile: count,
    with_email: count,
    checked: count,
  }),
  datasets: v.array(overviewDataset),
  launches: v.array(overviewLaunch),
  collections: v.array(rec({ id: count, title: text, state: text, done: looseCount, total: looseCount, collecting_map: flag })),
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

const pipelineColumn: Schema<PipelineColumn> = rec({ total: count, items: v.array(pipelineJob) });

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

// ---------------------------------------------------------------------------
// Review queue, imports, exports

export const reviewSummary: Schema<ReviewSummary> = rec({
  groups: v.array(rec({ reason_code: text, open_count: count, oldest_at: textOrNull, newest_at: textOrNull })),
  open_items: looseCount,
  open_jobs: count,
});

export const reviewPage = cursorPage<ReviewItem>(
  rec({
    id: count,
    reason_code: text,
    organization_name: text,
    organization_inn: textOrNull,
    method_code: methodCode,
    created_at: text,
  }),
);

export const importRun: Schema<ImportRun> = rec({
  id: count,
  mode: code<ImportRun["mode"]>(),
  parent_run_id: countOrNull,
  state: code<ImportRun["state"]>(),
  file_name: text,
  new_count: count,
  updated_count: count,
  duplicate_count: count,
  conflict_count: count,
  quarantined_count: count,
  decision_fingerprint: textOrNull,
  created_at: text,
  completed_at: textOrNull,
});

export const importRuns = v.array(importRun);

export const importStarted: Schema<{ import_run_id: number }> = rec({ import_run_id: count });

export const exportTask: Schema<ExportTask> = rec({
  task_id: idOrText,
  state: text,
  export_id: textOrNull,
  // No files named yet, no counts yet: empty.
  files: v.nullish(v.array(text), []),
  row_counts: v.nullish(v.record(text, v.unknown()), {}),
  error_code: textOrNull,
});

// ---------------------------------------------------------------------------
// Places

const targetCounts: Schema<PlacesTargetCounts> = rec({
  places: count,
  with_site: count,
  reviews_done: count,
  sites_done: count,
  egrul_done: count,
  director_found: count,
  director_phone: count,
  director_email: count,
  director_personal: count,
  any_mobile: countOrNull,
  org_mobile: count,
  reliable_a: count,
  reliable_b: count,
  reliable_c: count,
  closed: count,
});

export const placesTarget: Schema<PlacesTarget> = rec({
  id: count,
  city_code: text,
  city_name: text,
  business_type_code: text,
  business_type_label: text,
  state: code<PlacesTarget["state"]>(),
  priority: count,
  created_at: text,
  collect: rec({
    state: text,
    tiles_total: count,
    tiles_done: count,
    tiles_incomplete: count,
    last_collected_at: textOrNull,
    next_at: textOrNull,
  }),
  counts: targetCounts,
  spent_usd: moneyOrNull,
  work_left: countOrNull,
});

export const placesTargets = itemsOf(placesTarget);

export const placesOverview: Schema<PlacesOverview> = rec({
  robot: rec({
    enabled: flag,
    continuous: flag,
    state: text,
    pause_reason: textOrNull,
    paused_until: textOrNull,
    last_success_at: textOrNull,
    worker_stale: flag,
    last_heartbeat_at: textOrNull,
  }),
  today: rec({ date: text, places_started: count, daily_quota: count, spent_usd: money, daily_usd_limit: money }),
  month: rec({ spent_usd: money, monthly_usd_limit: money }),
  key: rec({ limit_usd: moneyOrNull, remaining_usd: moneyOrNull, checked_at: textOrNull }),
  resources: v.array(
    rec({
      code: text,
      label: text,
      state: text,
      reason: textOrNull,
      paused_until: textOrNull,
      requests_today: count,
    }),
  ),
  models: rec({ extract: textOrNull, search: textOrNull }),
  targets: v.array(placesTarget),
  background: orNull(rec({ twogis_left: count, heads_left: count })),
});

export const robotState: Schema<RobotState> = rec({ enabled: flag, continuous: flag, state: text });

const placeDirector: Schema<PlaceDirector> = rec({
  fio: textOrNull,
  post: textOrNull,
  phone: textOrNull,
  phone_kind: orNull(code<NonNullable<PlaceDirector["phone_kind"]>>()),
  phone_shared: flag,
  email: textOrNull,
  reliability: orNull(code<NonNullable<PlaceDirector["reliability"]>>()),
});

const ratingOrNull = orNull(decimalOrNumber);

const placeRowEntries = {
  id: count,
  title: text,
  subtype: textOrNull,
  subtype_label: textOrNull,
  address: textOrNull,
  okrug_short: textOrNull,
  district: textOrNull,
  site_url: textOrNull,
  phones: v.array(text),
  rating: ratingOrNull,
  ratings_count: countOrNull,
  reviews_count: countOrNull,
  reply_share: ratingOrNull,
  negative_12m: countOrNull,
  verified_owner: flagOrNull,
  director: orNull(placeDirector),
  org_mobile: textOrNull,
  org_mobile_source: textOrNull,
  org_phone: textOrNull,
  messengers: v.array(rec({ type: text, href: text, phone: textOrNull })),
  stages: rec({ reviews: text, site: text, egrul: text, extract: text, search: text }),
  yandex_url: textOrNull,
  rating_2gis: ratingOrNull,
  reviews_2gis: countOrNull,
  twogis_url: textOrNull,
  call_reason: textOrNull,
  inn: textOrNull,
};

export const placeRow: Schema<PlaceRow> = rec(placeRowEntries);

export const placesPage: Schema<PlacesPage> = rec({
  items: v.array(placeRow),
  next_cursor: nextCursor,
  total: v.optional(v.nullable(count)),
  counts: v.optional(countsByName),
});

export const placeCard: Schema<PlaceCard> = rec({
  ...placeRowEntries,
  sources: v.array(
    rec({
      source: text,
      external_id: text,
      title: text,
      address: textOrNull,
      url: textOrNull,
      rating: ratingOrNull,
      ratings_count: countOrNull,
      reviews_count: countOrNull,
      verified_owner: flagOrNull,
      advert: flagOrNull,
      categories: v.array(text),
      aspects: anything,
      last_seen_at: textOrNull,
    }),
  ),
  findings: v.array(
    rec({
      subject: text,
      field: text,
      value: text,
      source: text,
      model: textOrNull,
      url: textOrNull,
      verified: flag,
      match_level: textOrNull,
      near_fio: flagOrNull,
      phone_kind: textOrNull,
      observed_at: textOrNull,
    }),
  ),
  reviews: rec({
    total: count,
    sample: count,
    replied: count,
    negative: count,
    negative_12m: count,
    negative_12m_unanswered: count,
    last_review_at: textOrNull,
    last_negative_at: textOrNull,
    fetched_at: textOrNull,
  }),
  egrul: orNull(
    rec({
      inn: textOrNull,
      ogrn: textOrNull,
      kpp: textOrNull,
      name_full: textOrNull,
      name_short: textOrNull,
      heads: v.array(v.unknown()),
      reg_date: textOrNull,
      liquidated: flag,
    }),
  ),
});

const placeEnrichmentMethod: Schema<PlaceEnrichmentMethod> = rec({
  method_code: methodCode,
  available: flag,
  blocked_reason: textOrNull,
  state: text,
  unit_cost: textOrNull,
  currency: textOrNull,
  phase: textOrNull,
  pause_reason: textOrNull,
  job_id: countOrNull,
  requested_at: textOrNull,
  queue_ahead: countOrNull,
  eta_at: textOrNull,
  finished_at: textOrNull,
});

export const placeEnrichment: Schema<PlaceEnrichment> = rec({
  place_id: count,
  inn: textOrNull,
  head: orNull(rec({ fio: text, post: textOrNull, matches_director: flag })),
  head_inn: code<PlaceEnrichment["head_inn"]>(),
  egrul_wait_until: textOrNull,
  methods: v.array(placeEnrichmentMethod),
  contacts: v.array(rec({ kind: text, value: text, normalized: textOrNull, source: text, observed_at: textOrNull })),
});

const summaryCounts: Schema<PlacesSummaryCounts> = rec({
  places: count,
  with_site: count,
  director_found: count,
  director_phone: count,
  any_mobile: countOrNull,
  avg_rating: countOrNull,
  low_reply: count,
  negative_12m: count,
  closed: count,
});

export const placesSummary: Schema<PlacesSummary> = rec({
  target_id: count,
  okrugs: v.array(
    rec({
      name: text,
      short: text,
      counts: summaryCounts,
      districts: v.array(rec({ id: count, name: text, counts: summaryCounts })),
    }),
  ),
  unassigned: summaryCounts,
});

const pilotRun: Schema<PilotRun> = rec({
  id: count,
  created_at: text,
  state: code<PilotRun["state"]>(),
  sample_size: count,
  budget_usd: money,
  spent_usd: money,
  rows: v.array(
    rec({
      profile: text,
      purpose: text,
      model: text,
      schools: count,
      fio_correct: count,
      fio_wrong: count,
      fio_missing: count,
      contact_verified: count,
      precision: countOrNull,
      hallucinations: count,
      hard_gain: count,
      cost_per_school_usd: moneyOrNull,
      latency_p95_ms: countOrNull,
      format_failures: count,
    }),
  ),
  decision: rec({ extract: textOrNull, search: textOrNull }),
});

export const pilotRuns: Schema<{ runs: PilotRun[] }> = rec({ runs: v.array(pilotRun) });

export const handoffResult: Schema<HandoffResult> = rec({
  organization_ids: v.array(count),
  places: count,
  ready: count,
  waiting_head_inn: count,
  without_inn: count,
  without_head_inn: count,
  closed: count,
});

export const cities = v.array<Schema<City>>(rec({ code: text, name: text }));

export const businessTypes = v.array<Schema<BusinessType>>(rec({ code: text, label: text, group: text }));

// ---------------------------------------------------------------------------
// Staff and birthdays

export const botAdmin: Schema<BotAdmin> = rec({ username: text, enabled: flag, connected: flag });
export const botAdmins = itemsOf(botAdmin);

export const staffOverview: Schema<StaffOverview> = rec({
  totals: rec({
    callers_on_line: count,
    callers_active: count,
    calls_today: count,
    talks_today: count,
    leads_in_work: count,
    leads_in_pool: count,
    archive_due: count,
  }),
  open_alerts: looseCount,
  bot: rec({ state: text, username: textOrNull, link: textOrNull, last_poll_ok_at: textOrNull }),
  admins: v.array(botAdmin),
  unknown_attempts: v.array(rec({ username: textOrNull, name: textOrNull, at: text })),
});

const caller: Schema<Caller> = rec({
  id: count,
  name: text,
  username: textOrNull,
  tg_name: textOrNull,
  state: code<Caller["state"]>(),
  bound: flag,
  online: flag,
  last_seen_at: textOrNull,
  paused_by: textOrNull,
  pause_reason: textOrNull,
  max_touches: count,
  open_alerts: count,
  today: rec({ calls: count, touches: count, talks: count }),
  queue: rec({ total: count, due_now: count }),
});

export const callers = itemsOf(caller);

export const invite: Schema<Invite> = rec({ link: text, text });

export const callerAdded: Schema<{ caller: Caller; invite: Invite }> = rec({ caller, invite });

const callerStats: Schema<CallerStats> = rec({
  period: code<CallerStats["period"]>(),
  calls: count,
  revealed: count,
  busy: count,
  rejected: count,
  talks: count,
  not_target: count,
  not_exists: count,
  exhausted: count,
  skips: count,
  possible_talks: count,
  avg_interval_s: countOrNull,
  active_minutes: count,
  first_at: textOrNull,
  last_at: textOrNull,
  days: v.array(rec({ date: text, calls: count, talks: count })),
});

const staffPack: Schema<StaffPack> = rec({
  id: count,
  name: text,
  caller_id: countOrNull,
  caller_name: textOrNull,
  lead_count: count,
  fresh: count,
  retry: count,
  talked: count,
  archived: count,
  due_now: count,
  reason: textOrNull,
  created_at: text,
  assigned_at: textOrNull,
});

export const staffPacks = itemsOf(staffPack);

const staffAlert: Schema<StaffAlert> = rec({
  id: count,
  caller_id: count,
  caller_name: text,
  caller_username: textOrNull,
  rule: text,
  title: text,
  // Read member by member, each missing one as 0.
  details: v.nullish(v.record(text, v.unknown()), {}),
  severity: text,
  auto_paused: flag,
  created_at: text,
  resolution: orNull(code<NonNullable<StaffAlert["resolution"]>>()),
  resolved_by: textOrNull,
  resolved_at: textOrNull,
});

export const staffAlerts = itemsOf(staffAlert);

export const callerDetail: Schema<CallerDetail> = rec({
  caller,
  stats: callerStats,
  packs: v.array(staffPack),
  alerts: v.array(staffAlert),
});

export const blockedCaller: Schema<{ released_packs: number; released_leads: number }> = rec({
  released_packs: count,
  released_leads: count,
});

const touchOutcome = code<NonNullable<CallerTouch["outcome"]>>();

export const callerTouches = cursorPage<CallerTouch>(
  rec({
    id: count,
    at: text,
    person_name: textOrNull,
    company: textOrNull,
    phone: text,
    phone_kind: textOrNull,
    outcome: orNull(touchOutcome),
    marks: anything,
    max_touches: count,
    time_on_number_s: countOrNull,
    possible_talk: flag,
    comment: textOrNull,
  }),
);

export const packPreview: Schema<PackPreview> = rec({
  will_add: count,
  selected: count,
  too_many: flag,
  suggested_name: text,
  by_kind: rec({ director_mobile: count, director_direct: count, person_mobile: count, office: count }),
  per_caller: v.array(rec({ caller_id: countOrNull, name: text, count })),
  skipped_with_callers: v.array(rec({ name: text, count })),
  skipped_in_pool: count,
  no_phone: count,
  archived: count,
  closed: count,
  duplicates: count,
});

export const packsCreated: Schema<PacksCreated> = rec({
  packs: v.array(rec({ id: count, caller_id: countOrNull, caller_name: textOrNull, lead_count: count, name: text })),
  preview: packPreview,
});

const archiveLead: Schema<ArchiveLead> = rec({
  lead_id: count,
  person_name: textOrNull,
  company: textOrNull,
  phone: text,
  phone_kind: textOrNull,
  reason: code<ArchiveLead["reason"]>(),
  marks: anything,
  note: textOrNull,
  archived_at: text,
  caller_name: textOrNull,
  due: flag,
  revisit_at: textOrNull,
});

export const archivePage: Schema<ArchivePage> = rec({
  items: v.array(archiveLead),
  next_cursor: nextCursor,
  total: v.optional(v.nullable(count)),
  counts: v.optional(rec({ no_answer: count, not_target: count, not_exists: count, closed: count, due: count })),
});

export const staffSearch: Schema<{ phone: string; items: StaffSearchHit[] }> = rec({
  phone: text,
  items: v.array(
    rec({
      lead_id: count,
      company: textOrNull,
      person_name: textOrNull,
      caller_name: textOrNull,
      state: text,
      last_outcome: orNull(touchOutcome),
      last_touch_at: textOrNull,
      touches: count,
    }),
  ),
});

const birthdayPerson: Schema<BirthdayPerson> = rec({
  person_id: count,
  full_name: text,
  birth_date: text,
  age: countOrNull,
  identity_state: textOrNull,
  phones: v.array(rec({ e164: text, display: text, primary: flag, whatsapp_url: textOrNull, telegram_url: textOrNull })),
  telegram_username: textOrNull,
  telegram_username_url: textOrNull,
  companies: v.array(
    rec({
      organization_id: count,
      name: text,
      inn: textOrNull,
      role: textOrNull,
      revenue: textOrNull,
      revenue_year: countOrNull,
    }),
  ),
  companies_total: count,
});

export const birthdayCalendar: Schema<BirthdayCalendar> = rec({
  timezone: text,
  today: text,
  total_today: looseCount,
  days: v.array(rec({ date: text, items: v.array(birthdayPerson) })),
});

// ---------------------------------------------------------------------------
// The shell's own answers

export const settingsView: Schema<SettingsView> = rec({ baseUrl: text, hasToken: flag });

export const savedPath: Schema<string> = text;

export const pickedImportFile: Schema<PickedImportFile | null> = v.nullable(rec({ path: text, fileName: text, sizeBytes: count }));

// ---------------------------------------------------------------------------

function issueText(issues: readonly v.BaseIssue<unknown>[]): string {
  const [first] = issues;
  if (!first) return "the answer does not fit its record";
  const at = v.getDotPath(first);
  return `${at ?? "the answer"}: ${first.message}`;
}

// The answer as its record, or the one failure of a wrong-shaped answer.
// `call` names the request in the failure's detail.
export function answerOf<T>(schema: Schema<T>, answer: unknown, call: string): T {
  const result = v.safeParse(schema, answer, { abortEarly: true });
  if (!result.success) throw badAnswerError(`${call}: ${issueText(result.issues)}`);
  return result.output;
}

// A shell command's answer as it came, once it fits its record.
export function shellAnswerOf<T>(schema: Schema<T>, answer: unknown, command: string): T {
  if (!v.is(schema, answer)) return answerOf(schema, answer, command);
  return answer as T;
}
