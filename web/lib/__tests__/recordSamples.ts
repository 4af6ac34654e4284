import type {
  Caller,
  CallerDetail,
  Campaign,
  LookupMethod,
  Organization,
  Overview,
  PlaceEnrichment,
  PlaceEnrichmentMethod,
  PlaceRow,
  RegistrySummary,
  StaffOverview,
  TelegramLive,
} from "../records";

// Whole records for tests that script the server by hand: an answer that
// leaves out what its record holds is refused by the API client.

export function sampleOrganization(change: Partial<Organization> = {}): Organization {
  return {
    id: 1000,
    entity_type: "legal_entity",
    jurisdiction: "RU",
    inn: "7701234567",
    ogrn: "1027700000001",
    kpp: "770101001",
    name_short: "ООО «Ромашка»",
    name_full: "Общество с ограниченной ответственностью «Ромашка»",
    status: "active",
    registration_date: "2015-04-01",
    termination_date: null,
    region: { code: "77", name: "Москва", federal_district: "ЦФО" },
    legal_form: { code: "12300", name: "ООО" },
    primary_okved: { code: "62.01", name: "Разработка программ" },
    address: "Москва, ул. Тверская, 1",
    authorized_capital: "10000",
    latest_finance: { year: 2024, revenue: "1200000", profit: "80000", company_value: null },
    latest_staff: { year: 2024, employee_count: 12 },
    sme: true,
    contacts_coverage: { mobile: true, email: false, telegram: false },
    enrichment_state: "found",
    source_freshness: "2025-03-01T00:00:00Z",
    ...change,
  };
}

export function sampleRegistrySummary(change: Partial<RegistrySummary> = {}): RegistrySummary {
  return {
    total: 5,
    with_mobile: 2,
    with_email: 1,
    with_telegram: 0,
    unique_current_people: 4,
    latest_source_at: null,
    with_mobile_percent: 40,
    with_email_percent: 20,
    with_telegram_percent: 0,
    ...change,
  };
}

export function samplePlaceRow(change: Partial<PlaceRow> = {}): PlaceRow {
  return {
    id: 10001,
    title: "Школа № 1",
    subtype: "school",
    subtype_label: "Школа",
    address: "Москва, ул. Ленина, 1",
    okrug_short: "ЦАО",
    district: "Арбат",
    site_url: null,
    phones: [],
    rating: "4.5",
    ratings_count: 10,
    reviews_count: 8,
    reply_share: null,
    negative_12m: 0,
    verified_owner: null,
    director: null,
    org_mobile: null,
    org_mobile_source: null,
    org_phone: null,
    messengers: [],
    stages: { reviews: "done", site: "done", egrul: "done", extract: "done", search: "done" },
    yandex_url: null,
    rating_2gis: null,
    reviews_2gis: null,
    twogis_url: null,
    call_reason: null,
    inn: null,
    ...change,
  };
}

export function samplePlaceEnrichment(change: Partial<PlaceEnrichment> = {}): PlaceEnrichment {
  return {
    place_id: 7,
    inn: null,
    head: null,
    head_inn: "no_inn",
    egrul_wait_until: null,
    methods: [],
    contacts: [],
    ...change,
  };
}

export function samplePlaceEnrichmentMethod(change: Partial<PlaceEnrichmentMethod> = {}): PlaceEnrichmentMethod {
  return {
    method_code: "bothub",
    available: false,
    blocked_reason: null,
    state: "none",
    unit_cost: null,
    currency: null,
    phase: null,
    pause_reason: null,
    job_id: null,
    requested_at: null,
    queue_ahead: null,
    eta_at: null,
    finished_at: null,
    ...change,
  };
}

export function sampleCaller(change: Partial<Caller> = {}): Caller {
  return {
    id: 1,
    name: "Анна",
    username: "anna",
    tg_name: null,
    state: "active",
    bound: true,
    online: false,
    last_seen_at: null,
    paused_by: null,
    pause_reason: null,
    max_touches: 20,
    open_alerts: 0,
    today: { calls: 0, touches: 0, talks: 0 },
    queue: { total: 0, due_now: 0 },
    ...change,
  };
}

export function sampleCallerDetail(id: number): CallerDetail {
  return {
    caller: sampleCaller({ id }),
    stats: {
      period: "today",
      calls: 0,
      revealed: 0,
      busy: 0,
      rejected: 0,
      talks: 0,
      not_target: 0,
      not_exists: 0,
      exhausted: 0,
      skips: 0,
      possible_talks: 0,
      avg_interval_s: null,
      active_minutes: 0,
      first_at: null,
      last_at: null,
      days: [],
    },
    packs: [],
    alerts: [],
  };
}

export function sampleCampaign(change: Partial<Campaign> = {}): Campaign {
  return {
    id: 1,
    name: "Запуск 1",
    dataset_id: 1,
    method_code: "bothub",
    state: "queued",
    estimated_unique_people: 0,
    estimated_cost: null,
    currency: null,
    created_at: "2026-03-01T00:00:00Z",
    started_at: null,
    completed_at: null,
    expanded: false,
    spent_total: null,
    progress: {
      jobs_total: 0,
      done_count: 0,
      in_flight_count: 0,
      queue_count: 0,
      running_count: 0,
      answered_count: 0,
      processing_count: 0,
      found_count: 0,
      no_data_count: 0,
      review_count: 0,
      error_count: 0,
    },
    ...change,
  };
}

export function sampleLookupMethod(change: Partial<LookupMethod> = {}): LookupMethod {
  return {
    id: 1,
    code: "telegram",
    display_name: "Духлес",
    enabled: true,
    state: "idle",
    rate_limit_per_second: null,
    balance: null,
    currency: null,
    last_success_at: null,
    last_error_code: null,
    last_error_at: null,
    queue_count: 0,
    running_count: 0,
    answered_count: 0,
    processing_count: 0,
    found_count: 0,
    review_count: 0,
    no_data_count: 0,
    error_count: 0,
    parked_count: 0,
    report_count: 0,
    mobile_found_count: 0,
    spent_total: null,
    today: { found: 0, no_data: 0, review: 0 },
    ...change,
  };
}

export function sampleTelegramLive(change: Partial<TelegramLive> = {}): TelegramLive {
  return {
    phase: "stopped",
    pause_reason: null,
    queue: 0,
    in_flight: 0,
    parked: 0,
    pending_campaigns: 0,
    sent: { hour: 0, day: 0, week: 0 },
    caps: { gap_seconds: 60, hour: 20, day: 200, week: 1000 },
    next_send_at: null,
    eta_seconds: null,
    eta_finish_at: null,
    current: null,
    ...change,
  };
}

export function sampleOverview(change: Partial<Overview> = {}): Overview {
  return {
    generated_at: "2026-03-05T09:00:00Z",
    tz_offset_minutes: 180,
    methods: [],
    telegram: sampleTelegramLive(),
    results_by_day: [],
    coverage: { companies: 0, states: {}, with_mobile: 0, with_email: 0, checked: 0 },
    datasets: [],
    launches: [],
    collections: [],
    latest_source_at: null,
    ...change,
  };
}

export function sampleStaffOverview(change: Partial<StaffOverview> = {}): StaffOverview {
  return {
    totals: {
      callers_on_line: 0,
      callers_active: 0,
      calls_today: 0,
      talks_today: 0,
      leads_in_work: 0,
      leads_in_pool: 0,
      archive_due: 0,
    },
    open_alerts: 0,
    bot: { state: "ok", username: null, link: null, last_poll_ok_at: null },
    admins: [],
    unknown_attempts: [],
    ...change,
  };
}
