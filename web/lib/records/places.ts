import type { CursorPage, Decimal, IsoDate, IsoTime, MethodCode } from "./common";

// Places: the targets, the robot, the places and their enrichment.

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
