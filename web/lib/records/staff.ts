import type { CursorPage, Decimal, IsoDate, IsoTime } from "./common";
import type { DatasetFilter } from "./registry";

// Staff and birthdays.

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
