import * as v from "valibot";
import type {
  ArchiveLead,
  ArchivePage,
  BirthdayCalendar,
  BirthdayPerson,
  BotAdmin,
  Caller,
  CallerDetail,
  CallerStats,
  CallerTouch,
  Invite,
  PackPreview,
  PacksCreated,
  StaffAlert,
  StaffOverview,
  StaffPack,
  StaffSearchHit,
} from "../records";
import {
  anything,
  code,
  count,
  countOrNull,
  cursorPage,
  flag,
  itemsOf,
  looseCount,
  nextCursor,
  orNull,
  rec,
  type Schema,
  text,
  textOrNull,
  listOf,
} from "./base";

// Staff and birthdays.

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
  admins: listOf(botAdmin),
  unknown_attempts: listOf(rec({ username: textOrNull, name: textOrNull, at: text })),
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
  days: listOf(rec({ date: text, calls: count, talks: count })),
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
  packs: listOf(staffPack),
  alerts: listOf(staffAlert),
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
  per_caller: listOf(rec({ caller_id: countOrNull, name: text, count })),
  skipped_with_callers: listOf(rec({ name: text, count })),
  skipped_in_pool: count,
  no_phone: count,
  archived: count,
  closed: count,
  duplicates: count,
});

export const packsCreated: Schema<PacksCreated> = rec({
  packs: listOf(rec({ id: count, caller_id: countOrNull, caller_name: textOrNull, lead_count: count, name: text })),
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
  items: listOf(archiveLead, { distinctBy: "lead_id" }),
  next_cursor: nextCursor,
  total: v.optional(v.nullable(count)),
  counts: v.optional(rec({ no_answer: count, not_target: count, not_exists: count, closed: count, due: count })),
});

export const staffSearch: Schema<{ phone: string; items: StaffSearchHit[] }> = rec({
  phone: text,
  items: listOf(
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
    { distinctBy: "lead_id" },
  ),
});

const birthdayPerson: Schema<BirthdayPerson> = rec({
  person_id: count,
  full_name: text,
  birth_date: text,
  age: countOrNull,
  identity_state: textOrNull,
  phones: listOf(rec({ e164: text, display: text, primary: flag, whatsapp_url: textOrNull, telegram_url: textOrNull })),
  telegram_username: textOrNull,
  telegram_username_url: textOrNull,
  companies: listOf(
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
  days: listOf(rec({ date: text, items: listOf(birthdayPerson, { distinctBy: "person_id" }) }), { distinctBy: "date" }),
});
