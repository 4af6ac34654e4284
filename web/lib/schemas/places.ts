import * as v from "valibot";
import type {
  BusinessType,
  City,
  HandoffResult,
  PilotRun,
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
  RobotState,
} from "../records";
import {
  anything,
  code,
  count,
  countOrNull,
  countsByName,
  decimalOrNumber,
  flag,
  flagOrNull,
  itemsOf,
  methodCode,
  money,
  moneyOrNull,
  nextCursor,
  orNull,
  rec,
  type Schema,
  text,
  textOrNull,
  listOf,
} from "./base";

// Places: the targets, the robot, the places and their enrichment.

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
  resources: listOf(
    rec({
      code: text,
      label: text,
      state: text,
      reason: textOrNull,
      paused_until: textOrNull,
      requests_today: count,
    }),
    { distinctBy: "code" },
  ),
  models: rec({ extract: textOrNull, search: textOrNull }),
  targets: listOf(placesTarget),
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
  phones: listOf(text),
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
  messengers: listOf(rec({ type: text, href: text, phone: textOrNull })),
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
  items: listOf(placeRow),
  next_cursor: nextCursor,
  total: v.optional(v.nullable(count)),
  counts: v.optional(countsByName),
});

export const placeCard: Schema<PlaceCard> = rec({
  ...placeRowEntries,
  sources: listOf(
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
      categories: listOf(text),
      aspects: anything,
      last_seen_at: textOrNull,
    }),
  ),
  findings: listOf(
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
      heads: listOf(v.unknown()),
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
  methods: listOf(placeEnrichmentMethod, { distinctBy: "method_code" }),
  contacts: listOf(rec({ kind: text, value: text, normalized: textOrNull, source: text, observed_at: textOrNull })),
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
  okrugs: listOf(
    rec({
      name: text,
      short: text,
      counts: summaryCounts,
      districts: listOf(rec({ id: count, name: text, counts: summaryCounts })),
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
  rows: listOf(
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

export const pilotRuns: Schema<{ runs: PilotRun[] }> = rec({ runs: listOf(pilotRun) });

export const handoffResult: Schema<HandoffResult> = rec({
  organization_ids: listOf(count),
  places: count,
  ready: count,
  waiting_head_inn: count,
  without_inn: count,
  without_head_inn: count,
  closed: count,
});

export const cities = listOf<City>(rec({ code: text, name: text }), { distinctBy: "code" });

export const businessTypes = listOf<BusinessType>(rec({ code: text, label: text, group: text }), { distinctBy: "code" });
