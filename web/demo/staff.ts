import { formatDayMonth } from "../lib/format";
import type {
  ArchiveLead,
  ArchiveReason,
  Caller,
  CallerStats,
  CallerTouch,
  PackPreview,
  PacksCreated,
  StaffAlert,
  StaffPack,
  StaffPeriod,
  TouchOutcome,
} from "../lib/records";
import { callerInviteText, maxNumbersPerGive, parseTelegramUsername, phoneToE164 } from "../lib/staffRules";
import {
  areaState,
  dayMs,
  fail,
  get,
  hourMs,
  iso,
  isRecord,
  minuteMs,
  moscowDate,
  moscowMinutes,
  moscowMoment,
  post,
  router,
  type Ctx,
} from "./context";
import { requireOwner } from "./identity";
import { demoCityPhone, demoMobile, inventedPerson, inventedWord } from "./inventedNames";
import { datasetName, readyDatasetMembers } from "./launches";
import { placeNumbers, placesTargetLabel } from "./places";
import { Draw, mulberry32 } from "./random";
import { displayName, filterFromObject, matchingCompanies, type SampleCompany } from "./registry";

// The staff world: callers who ring clients through the company's Telegram
// bot, their packs of numbers with each client's touches, the archive, the
// alerts the bot raises and the bot's admins. Built at the first staff call.

export const botUsername = "tesmara_demo_bot";
const startPressWindowMs = 604800000;
const actor = "key@k1";

type PhoneKind = "director_mobile" | "director_direct" | "person_mobile" | "office";

// Days after which an archived client may be called again; "closed" never.
export const archiveReturnDays: Record<ArchiveReason, number | null> = {
  no_answer: 60,
  not_target: 90,
  not_exists: 180,
  closed: null,
};

interface StaffCaller {
  id: number;
  name: string;
  username: string;
  tgName: string | null;
  state: Caller["state"];
  bound: boolean;
  online: boolean;
  lastSeenAt: number | null;
  pausedBy: string | null;
  pauseReason: string | null;
  maxTouches: number;
}

interface Lead {
  id: number;
  packId: number;
  person: string | null;
  company: string | null;
  phone: string;
  kind: PhoneKind;
  marks: string;
  archived: { reason: ArchiveReason; at: number; note: string | null } | null;
  returned: boolean;
  dueAt: number;
  lastTouchAt: number | null;
  lastOutcome: TouchOutcome | null;
}

interface Pack {
  id: number;
  name: string;
  callerId: number | null;
  reason: string | null;
  createdAt: number;
  assignedAt: number | null;
  closed: boolean;
  leadIds: number[];
}

interface Touch {
  id: number;
  leadId: number;
  callerId: number;
  at: number;
  outcome: TouchOutcome | null;
  marks: string;
  timeOnNumber: number;
  comment: string | null;
}

interface Alert {
  id: number;
  callerId: number;
  rule: string;
  title: string;
  details: Record<string, number>;
  severity: string;
  autoPaused: boolean;
  createdAt: number;
  resolution: StaffAlert["resolution"];
  resolvedBy: string | null;
  resolvedAt: number | null;
}

interface Admin {
  username: string;
  enabled: boolean;
  connected: boolean;
}

interface Attempt {
  username: string;
  name: string | null;
  at: number;
}

interface StaffWorld {
  callers: StaffCaller[];
  packs: Map<number, Pack>;
  leads: Map<number, Lead>;
  touches: Touch[];
  alerts: Alert[];
  admins: Admin[];
  attempts: Attempt[];
  batches: Map<string, PacksCreated>;
  draw: Draw;
  next: { caller: number; pack: number; batch: number; lead: number; alert: number; touch: number };
}

// ---------------------------------------------------------------------------
// Building the world

const markOf: Record<TouchOutcome, string> = { talk: "t", busy: "b", rejected: "r", not_target: "n", not_exists: "x" };

interface LeadPlan {
  outcomes: TouchOutcome[];
  archive: ArchiveReason | null;
}

function planLead(draw: Draw): LeadPlan {
  const misses = (min: number, max: number) =>
    Array.from({ length: draw.int(min, max) }, () => draw.pick<TouchOutcome>(["busy", "rejected"]));
  const roll = draw.next();
  if (roll < 0.3) return { outcomes: [], archive: null };
  if (roll < 0.6) return { outcomes: misses(1, 4), archive: null };
  if (roll < 0.8) return { outcomes: [...misses(0, 2), "talk"], archive: null };
  const reason = draw.weighted<ArchiveReason>([
    ["no_answer", 50],
    ["not_target", 25],
    ["not_exists", 25],
  ]);
  if (reason === "no_answer") return { outcomes: misses(4, 6), archive: reason };
  return { outcomes: [...misses(0, 2), reason === "not_target" ? "not_target" : "not_exists"], archive: reason };
}

function phoneFor(kind: PhoneKind, index: number): string {
  return kind === "director_mobile" || kind === "person_mobile" ? demoMobile(800000 + index) : demoCityPhone(800000 + index);
}

function newLead(world: StaffWorld, packId: number, dueAt: number): Lead {
  const id = world.next.lead++;
  const draw = world.draw;
  const kind = draw.weighted<PhoneKind>([
    ["director_mobile", 40],
    ["person_mobile", 20],
    ["director_direct", 20],
    ["office", 20],
  ]);
  const person = inventedPerson(draw);
  return {
    id,
    packId,
    person: kind === "office" ? null : person.fullName,
    company: `ООО «${inventedWord(draw)}»`,
    phone: phoneFor(kind, id - 100000),
    kind,
    marks: "",
    archived: null,
    returned: false,
    dueAt,
    lastTouchAt: null,
    lastOutcome: null,
  };
}

function addPack(world: StaffWorld, name: string, callerId: number | null, createdAt: number): Pack {
  const pack: Pack = {
    id: world.next.pack++,
    name,
    callerId,
    reason: null,
    createdAt,
    assignedAt: callerId === null ? null : createdAt,
    closed: false,
    leadIds: [],
  };
  world.packs.set(pack.id, pack);
  return pack;
}

// Touch times run backwards from the caller's last activity in gaps of 90 to
// 420 s; a touch that would fall before 09:00 moves to the evening before.
function layOutTimes(draw: Draw, count: number, lastActivity: number): number[] {
  const times: number[] = [];
  let at = lastActivity;
  for (let i = 0; i < count; i++) {
    times.push(at);
    at -= draw.int(90, 420) * 1000;
    if (moscowMinutes(at) < 9 * 60) at = moscowMoment(at, 19, 30 + draw.int(0, 24), -1);
  }
  return times.reverse();
}

function playTouches(world: StaffWorld, caller: StaffCaller, leads: Lead[], plans: Map<number, LeadPlan>, lastActivity: number) {
  const draw = world.draw;
  const events: { lead: Lead; outcome: TouchOutcome }[] = [];
  for (let round = 0; ; round++) {
    const before = events.length;
    for (const lead of leads) {
      const outcome = plans.get(lead.id)?.outcomes[round];
      if (outcome) events.push({ lead, outcome });
    }
    if (events.length === before) break;
  }
  const times = layOutTimes(draw, events.length, lastActivity);
  events.forEach(({ lead, outcome }, index) => {
    const at = times[index] ?? lastActivity;
    lead.marks += markOf[outcome];
    lead.lastTouchAt = at;
    lead.lastOutcome = outcome;
    lead.dueAt = at + 2 * hourMs;
    const talk = outcome === "talk";
    world.touches.push({
      id: world.next.touch++,
      leadId: lead.id,
      callerId: caller.id,
      at,
      outcome,
      marks: lead.marks,
      timeOnNumber: talk ? draw.int(60, 600) : draw.int(5, 70),
      comment: talk && draw.chance(0.4) ? "Перезвонить после обеда" : null,
    });
  });
  for (const lead of leads) {
    const reason = plans.get(lead.id)?.archive;
    if (reason && lead.lastTouchAt !== null) lead.archived = { reason, at: lead.lastTouchAt, note: null };
  }
}

function callerFrom(draw: Draw, id: number, state: Caller["state"], extra: Partial<StaffCaller>): StaffCaller {
  const person = inventedPerson(draw);
  return {
    id,
    name: `${person.givenName} ${person.surname}`,
    username: person.handle,
    tgName: person.givenName,
    state,
    bound: state !== "invited",
    online: false,
    lastSeenAt: null,
    pausedBy: null,
    pauseReason: null,
    maxTouches: 20,
    ...extra,
  };
}

function buildWorld(ctx: Ctx): StaffWorld {
  const now = ctx.now();
  const draw = new Draw(mulberry32(91));
  const world: StaffWorld = {
    callers: [],
    packs: new Map(),
    leads: new Map(),
    touches: [],
    alerts: [],
    admins: ["marina_velor_demo", "gleb_dorzar_demo", "inna_mirlin_demo"].map((username, i) => ({
      username,
      enabled: i !== 2,
      connected: i !== 1,
    })),
    attempts: [
      { username: "kirill_tarnor_demo", name: "Кирилл", at: now - 2 * dayMs },
      { username: "olga_sevkar_demo", name: "Ольга", at: now - 12 * dayMs },
    ],
    batches: new Map(),
    draw,
    next: { caller: 10, pack: 100, batch: 10, lead: 100000, alert: 600, touch: 1 },
  };
  if (ctx.switch("demo-staff") === "empty") return world;

  const lastActivity = [now - 2 * minuteMs, now - 3 * hourMs, null, now - 40 * minuteMs];
  world.callers = [
    callerFrom(draw, world.next.caller++, "active", { online: true, lastSeenAt: lastActivity[0], maxTouches: 20 }),
    callerFrom(draw, world.next.caller++, "active", { lastSeenAt: lastActivity[1], maxTouches: 15 }),
    callerFrom(draw, world.next.caller++, "invited", { tgName: null }),
    callerFrom(draw, world.next.caller++, "paused", {
      lastSeenAt: lastActivity[3],
      pausedBy: "bot",
      pauseReason: "Пауза открывает номера без отметок.",
      maxTouches: 25,
    }),
  ];
  const [first, second, invited, paused] = world.callers as [StaffCaller, StaffCaller, StaffCaller, StaffCaller];

  // Seven packs: four worked by callers, one in the common pool, one given to
  // the invited caller, one closed long ago.
  const packSpecs: readonly (readonly [string, StaffCaller | null, number, number])[] = [
    ["Частные школы · Москва", first, 30, 6],
    ["Стоматологии Москвы", first, 18, 3],
    ["Детские сады · Москва", second, 24, 9],
    ["Рестораны Санкт-Петербурга", paused, 20, 2],
    ["Автосервисы Подмосковья", null, 16, 4],
    ["Фитнес-клубы · Казань", invited, 10, 1],
  ];
  const plans = new Map<number, LeadPlan>();
  const leadsOf = new Map<number, Lead[]>();
  for (const [name, holder, size, daysAgo] of packSpecs) {
    const pack = addPack(world, name, holder?.id ?? null, now - daysAgo * dayMs);
    for (let i = 0; i < size; i++) {
      const lead = newLead(world, pack.id, pack.createdAt);
      world.leads.set(lead.id, lead);
      pack.leadIds.push(lead.id);
      const worked = holder !== null && holder.state !== "invited";
      plans.set(lead.id, worked ? planLead(draw) : { outcomes: [], archive: null });
      if (holder) leadsOf.set(holder.id, [...(leadsOf.get(holder.id) ?? []), lead]);
    }
  }
  [first, second, paused].forEach((caller, index) => {
    const activity = [lastActivity[0], lastActivity[1], lastActivity[3]][index];
    if (activity != null) playTouches(world, caller, leadsOf.get(caller.id) ?? [], plans, activity);
  });

  // The closed pack: clients archived over the last 200 days, some due again.
  const closedPack = addPack(world, "Салоны красоты · архив", second.id, now - 210 * dayMs);
  closedPack.closed = true;
  const reasons: readonly ArchiveReason[] = ["no_answer", "not_target", "not_exists", "closed"];
  for (let i = 0; i < 40; i++) {
    const lead = newLead(world, closedPack.id, closedPack.createdAt);
    const reason = reasons[i % reasons.length] as ArchiveReason;
    const archivedAt = now - (5 + ((i * 37) % 196)) * dayMs;
    lead.marks = reason === "no_answer" ? "bbrbb" : reason === "closed" ? "b" : `b${reason === "not_target" ? "n" : "x"}`;
    lead.lastTouchAt = archivedAt;
    lead.lastOutcome = reason === "not_target" || reason === "not_exists" ? reason : "busy";
    lead.archived = { reason, at: archivedAt, note: reason === "not_target" ? "Не занимается закупками" : null };
    world.leads.set(lead.id, lead);
    closedPack.leadIds.push(lead.id);
  }

  const alert = (callerId: number, rule: string, details: Record<string, number>, hoursAgo: number, extra: Partial<Alert> = {}) => {
    world.alerts.push({
      id: world.next.alert++,
      callerId,
      rule,
      title: rule,
      details,
      severity: "warning",
      autoPaused: false,
      createdAt: now - hoursAgo * hourMs,
      resolution: null,
      resolvedBy: null,
      resolvedAt: null,
      ...extra,
    });
  };
  alert(paused.id, "auto_pause", { unresolved: 14 }, 0.7, { severity: "critical", autoPaused: true });
  alert(first.id, "fast_statuses", { statuses: 9 }, 3, { resolution: "ok", resolvedBy: actor, resolvedAt: now - 2 * hourMs });
  alert(second.id, "reveals_per_day", { revealed: 171 }, 24, { title: "Много номеров за день" });
  alert(first.id, "card_flipping", { skips: 12 }, 48, { resolution: "paused", resolvedBy: actor, resolvedAt: now - 47 * hourMs });
  return world;
}

const staffWorld = (ctx: Ctx) => areaState<StaffWorld>(ctx.world, "staff", () => buildWorld(ctx));

// Three more open alerts under the "alerts" switch, made when first asked.
function alerts(ctx: Ctx, world: StaffWorld): Alert[] {
  if (ctx.switch("demo-staff") !== "alerts") return world.alerts;
  const extra = areaState<Alert[]>(ctx.world, "staff-extra-alerts", () => {
    const now = ctx.now();
    const [first, second, , paused] = world.callers;
    const make = (caller: StaffCaller | undefined, rule: string, details: Record<string, number>, minutesAgo: number): Alert[] =>
      caller
        ? [
            {
              id: world.next.alert++,
              callerId: caller.id,
              rule,
              title: rule,
              details,
              severity: "warning",
              autoPaused: false,
              createdAt: now - minutesAgo * minuteMs,
              resolution: null,
              resolvedBy: null,
              resolvedAt: null,
            },
          ]
        : [];
    return [
      ...make(second, "reveals_without_outcomes", { revealed: 40, resolved: 12, share: 30 }, 15),
      ...make(first, "history_often", { opens: 22 }, 35),
      ...make(paused, "search_often", { searches: 31 }, 55),
    ];
  });
  return [...world.alerts, ...extra];
}

// ---------------------------------------------------------------------------
// Records

const inWork = (lead: Lead) => lead.archived === null && !lead.returned;

function callerOf(world: StaffWorld, id: number): StaffCaller {
  const caller = world.callers.find((c) => c.id === id);
  if (!caller) fail(404, "Caller not found");
  return caller;
}

const openPacks = (world: StaffWorld) => [...world.packs.values()].filter((p) => !p.closed);

const leadsOfPack = (world: StaffWorld, pack: Pack) =>
  pack.leadIds.map((id) => world.leads.get(id)).filter((l): l is Lead => l !== undefined);

const sameMoscowDay = (a: number, b: number) => moscowDate(a) === moscowDate(b);

function callerRecord(ctx: Ctx, world: StaffWorld, caller: StaffCaller): Caller {
  const now = ctx.now();
  const today = world.touches.filter((t) => t.callerId === caller.id && sameMoscowDay(t.at, now));
  const queue = openPacks(world)
    .filter((p) => p.callerId === caller.id)
    .flatMap((p) => leadsOfPack(world, p))
    .filter(inWork);
  return {
    id: caller.id,
    name: caller.name,
    username: caller.username,
    tg_name: caller.tgName,
    state: caller.state,
    bound: caller.bound,
    online: caller.online && caller.state === "active",
    last_seen_at: caller.lastSeenAt === null ? null : iso(caller.lastSeenAt),
    paused_by: caller.pausedBy,
    pause_reason: caller.pauseReason,
    max_touches: caller.maxTouches,
    open_alerts: alerts(ctx, world).filter((a) => a.callerId === caller.id && a.resolution === null).length,
    today: {
      calls: today.filter((t) => t.outcome !== null).length,
      touches: today.length,
      talks: today.filter((t) => t.outcome === "talk").length,
    },
    queue: { total: queue.length, due_now: queue.filter((l) => l.dueAt <= now).length },
  };
}

function packRecord(ctx: Ctx, world: StaffWorld, pack: Pack): StaffPack {
  const now = ctx.now();
  const leads = leadsOfPack(world, pack);
  const working = leads.filter(inWork);
  return {
    id: pack.id,
    name: pack.name,
    caller_id: pack.callerId,
    caller_name: pack.callerId === null ? null : (world.callers.find((c) => c.id === pack.callerId)?.name ?? null),
    lead_count: leads.length,
    fresh: working.filter((l) => l.marks === "").length,
    retry: working.filter((l) => l.marks !== "").length,
    talked: leads.filter((l) => l.marks.includes("t")).length,
    archived: leads.filter((l) => l.archived !== null).length,
    due_now: working.filter((l) => l.dueAt <= now).length,
    reason: pack.reason,
    created_at: iso(pack.createdAt),
    assigned_at: pack.assignedAt === null ? null : iso(pack.assignedAt),
  };
}

function alertRecord(world: StaffWorld, alert: Alert): StaffAlert {
  const caller = world.callers.find((c) => c.id === alert.callerId);
  return {
    id: alert.id,
    caller_id: alert.callerId,
    caller_name: caller?.name ?? "",
    caller_username: caller?.username ?? null,
    rule: alert.rule,
    title: alert.title,
    details: { ...alert.details },
    severity: alert.severity,
    auto_paused: alert.autoPaused,
    created_at: iso(alert.createdAt),
    resolution: alert.resolution,
    resolved_by: alert.resolvedBy,
    resolved_at: alert.resolvedAt === null ? null : iso(alert.resolvedAt),
  };
}

// Open first, newest first, at most 100.
const alertOrder = (a: Alert, b: Alert) =>
  Number(a.resolution !== null) - Number(b.resolution !== null) || b.createdAt - a.createdAt || b.id - a.id;

function listAlerts(ctx: Ctx, world: StaffWorld, callerId: number | null, state: string | null) {
  return alerts(ctx, world)
    .filter((a) => callerId === null || a.callerId === callerId)
    .filter((a) => (state === "open" ? a.resolution === null : state === "resolved" ? a.resolution !== null : true))
    .sort(alertOrder)
    .slice(0, 100)
    .map((a) => alertRecord(world, a));
}

function dueAt(lead: Lead): number | null {
  const days = lead.archived ? archiveReturnDays[lead.archived.reason] : null;
  return lead.archived && days !== null ? lead.archived.at + days * dayMs : null;
}

const isDue = (lead: Lead, now: number) => {
  const due = dueAt(lead);
  return due !== null && due <= now;
};

function archiveRecord(world: StaffWorld, lead: Lead, now: number): ArchiveLead {
  const pack = world.packs.get(lead.packId);
  const revisit = dueAt(lead);
  return {
    lead_id: lead.id,
    person_name: lead.person,
    company: lead.company,
    phone: lead.phone,
    phone_kind: lead.kind,
    reason: lead.archived?.reason ?? "closed",
    marks: lead.marks,
    note: lead.archived?.note ?? null,
    archived_at: iso(lead.archived?.at ?? now),
    caller_name: world.callers.find((c) => c.id === pack?.callerId)?.name ?? null,
    due: isDue(lead, now),
    revisit_at: revisit === null ? null : iso(revisit),
  };
}

function archivePage(ctx: Ctx) {
  const world = staffWorld(ctx);
  const now = ctx.now();
  const archived = [...world.leads.values()].filter((l) => l.archived !== null && !l.returned);
  const reason = ctx.query.text("reason");
  const dueOnly = ctx.query.flag("due") === true;
  const items = archived
    .filter((l) => (reason === null || l.archived?.reason === reason) && (!dueOnly || isDue(l, now)))
    .sort((a, b) => b.id - a.id)
    .slice(0, 100)
    .map((l) => archiveRecord(world, l, now));
  const counts = { no_answer: 0, not_target: 0, not_exists: 0, closed: 0, due: 0 };
  for (const lead of archived) {
    if (lead.archived) counts[lead.archived.reason]++;
    if (isDue(lead, now)) counts.due++;
  }
  return { items, next_cursor: null, counts };
}

function periodStart(period: StaffPeriod, now: number): number {
  const days = period === "30d" ? 29 : period === "7d" ? 6 : 0;
  return moscowMoment(now, 0, 0, -days);
}

function callerStats(ctx: Ctx, world: StaffWorld, caller: StaffCaller, period: StaffPeriod): CallerStats {
  const now = ctx.now();
  const from = periodStart(period, now);
  const touches = world.touches.filter((t) => t.callerId === caller.id && t.at >= from && t.at <= now).sort((a, b) => a.at - b.at);
  const count = (outcome: TouchOutcome) => touches.filter((t) => t.outcome === outcome).length;
  const gaps = touches
    .slice(1)
    .map((t, i) => (t.at - (touches[i]?.at ?? t.at)) / 1000)
    .filter((g) => g < 15 * 60);
  const exhausted = [...world.leads.values()].filter(
    (l) => l.archived?.reason === "no_answer" && l.archived.at >= from && world.packs.get(l.packId)?.callerId === caller.id,
  ).length;
  const dayCount = period === "30d" ? 30 : period === "7d" ? 7 : 1;
  const days = Array.from({ length: dayCount }, (_, i) => {
    const date = moscowDate(from + i * dayMs + hourMs);
    const ofDay = touches.filter((t) => moscowDate(t.at) === date);
    return { date, calls: ofDay.filter((t) => t.outcome !== null).length, talks: ofDay.filter((t) => t.outcome === "talk").length };
  });
  const first = touches[0];
  const last = touches[touches.length - 1];
  return {
    period,
    calls: touches.filter((t) => t.outcome !== null).length,
    revealed: touches.length,
    busy: count("busy"),
    rejected: count("rejected"),
    talks: count("talk"),
    not_target: count("not_target"),
    not_exists: count("not_exists"),
    exhausted,
    skips: touches.filter((t) => t.outcome === null).length,
    possible_talks: touches.filter((t) => t.outcome !== "talk" && t.timeOnNumber > 40).length,
    avg_interval_s: gaps.length === 0 ? null : Math.round(gaps.reduce((a, b) => a + b, 0) / gaps.length),
    active_minutes: Math.round(gaps.reduce((a, b) => a + b, 0) / 60),
    first_at: first ? iso(first.at) : null,
    last_at: last ? iso(last.at) : null,
    days,
  };
}

function touchRecord(world: StaffWorld, touch: Touch, caller: StaffCaller): CallerTouch {
  const lead = world.leads.get(touch.leadId);
  return {
    id: touch.id,
    at: iso(touch.at),
    person_name: lead?.person ?? null,
    company: lead?.company ?? null,
    phone: lead?.phone ?? "",
    phone_kind: lead?.kind ?? null,
    outcome: touch.outcome,
    marks: touch.marks,
    max_touches: caller.maxTouches,
    time_on_number_s: touch.timeOnNumber,
    possible_talk: touch.outcome !== "talk" && touch.timeOnNumber > 40,
    comment: touch.comment,
  };
}

function touchesPage(ctx: Ctx, id: number) {
  const world = staffWorld(ctx);
  const caller = callerOf(world, id);
  const talksOnly = ctx.query.get("kind") === "talk";
  const cursor = ctx.query.int("cursor");
  const list = world.touches
    .filter((t) => t.callerId === id && (!talksOnly || t.outcome === "talk") && (cursor === null || t.id < cursor))
    .sort((a, b) => b.id - a.id);
  const page = list.slice(0, 50);
  const last = page[page.length - 1];
  return { items: page.map((t) => touchRecord(world, t, caller)), next_cursor: list.length > 50 && last ? String(last.id) : null };
}

// ---------------------------------------------------------------------------
// Callers

const inviteAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789_-";

function inviteFor(world: StaffWorld, caller: StaffCaller) {
  let code = "";
  for (let i = 0; i < 24; i++) code += world.draw.pick(Array.from(inviteAlphabet));
  const link = `https://t.me/${botUsername}?start=${code}`;
  return { link, text: callerInviteText(link, caller.name) };
}

function pressedStart(ctx: Ctx, world: StaffWorld, username: string): Attempt | null {
  const attempt = world.attempts.find((a) => a.username === username);
  return attempt && ctx.now() - attempt.at <= startPressWindowMs ? attempt : null;
}

function validMaxTouches(value: unknown): number {
  if (typeof value !== "number" || !Number.isInteger(value) || value < 5 || value > 40) fail(422, "max_touches: 5..40");
  return value;
}

function addCaller(ctx: Ctx) {
  const world = staffWorld(ctx);
  const maxTouches = ctx.body.max_touches === undefined || ctx.body.max_touches === null ? 20 : validMaxTouches(ctx.body.max_touches);
  const name = typeof ctx.body.name === "string" ? ctx.body.name.trim() : "";
  if (name.length > 80) fail(422, "name: at most 80 characters");
  const username = parseTelegramUsername(typeof ctx.body.telegram === "string" ? ctx.body.telegram : "");
  if (username === null) fail(409, "Укажите имя в Telegram через @ или ссылку на профиль");
  if (world.callers.some((c) => c.username === username)) fail(409, `@${username} уже есть среди сотрудников`);
  const attempt = pressedStart(ctx, world, username);
  const caller: StaffCaller = {
    id: world.next.caller++,
    name,
    username,
    tgName: attempt?.name ?? null,
    state: attempt ? "active" : "invited",
    bound: attempt !== null,
    online: false,
    lastSeenAt: attempt?.at ?? null,
    pausedBy: null,
    pauseReason: null,
    maxTouches,
  };
  world.callers.push(caller);
  if (attempt) world.attempts = world.attempts.filter((a) => a !== attempt);
  return { caller: callerRecord(ctx, world, caller), invite: inviteFor(world, caller) };
}

function updateCaller(ctx: Ctx, id: number) {
  const world = staffWorld(ctx);
  const caller = callerOf(world, id);
  const { name, max_touches: maxTouches } = ctx.body;
  if (name !== undefined && name !== null) {
    if (typeof name !== "string" || name.length < 1 || name.length > 80) fail(422, "name: 1..80 characters");
    if (name.trim() === "") fail(409, "Имя не может быть пустым");
  }
  const touches = maxTouches === undefined || maxTouches === null ? null : validMaxTouches(maxTouches);
  if (typeof name === "string") caller.name = name.trim();
  if (touches !== null) caller.maxTouches = touches;
  return {};
}

function pauseCaller(ctx: Ctx, id: number) {
  const caller = callerOf(staffWorld(ctx), id);
  if (caller.state !== "active") fail(409, "Поставить на паузу можно только работающего сотрудника");
  const reason = typeof ctx.body.reason === "string" && ctx.body.reason.trim() !== "" ? ctx.body.reason.trim() : "Пауза из программы";
  if (reason.length > 300) fail(422, "reason: at most 300 characters");
  Object.assign(caller, { state: "paused", pausedBy: actor, pauseReason: reason });
  return {};
}

function resumeCaller(ctx: Ctx, id: number) {
  const caller = callerOf(staffWorld(ctx), id);
  if (caller.state !== "paused") fail(409, "Сотрудник не на паузе");
  Object.assign(caller, { state: "active", pausedBy: null, pauseReason: null });
  return {};
}

// Blocking sends the caller's packs to the common pool.
function block(world: StaffWorld, caller: StaffCaller, reason: string | null) {
  const released = openPacks(world).filter((p) => p.callerId === caller.id);
  for (const pack of released) {
    pack.callerId = null;
    pack.assignedAt = null;
  }
  Object.assign(caller, { state: "blocked", online: false, pausedBy: null, pauseReason: reason });
  return {
    released_packs: released.length,
    released_leads: released.flatMap((p) => leadsOfPack(world, p)).filter(inWork).length,
  };
}

function blockCaller(ctx: Ctx, id: number) {
  const world = staffWorld(ctx);
  const caller = callerOf(world, id);
  if (ctx.body.confirmation !== "BLOCK") fail(422, "confirmation: BLOCK is required");
  if (caller.state === "blocked") fail(409, "Сотрудник уже заблокирован");
  return block(world, caller, typeof ctx.body.reason === "string" ? ctx.body.reason : null);
}

function unblockCaller(ctx: Ctx, id: number) {
  const caller = callerOf(staffWorld(ctx), id);
  if (caller.state !== "blocked") fail(409, "Сотрудник не заблокирован");
  Object.assign(caller, { state: caller.bound ? "active" : "invited", pauseReason: null });
  return {};
}

// ---------------------------------------------------------------------------
// Giving packs

interface Candidate {
  phone: string | null;
  kind: PhoneKind | null;
  person: string | null;
  company: string | null;
  closed: boolean;
  leadId: number | null;
}

function companyCandidates(companies: readonly SampleCompany[]): Candidate[] {
  return companies.map((c) => ({
    phone: c.org.contacts_coverage.mobile ? demoMobile(c.n * 10 + 1) : null,
    kind: c.org.contacts_coverage.mobile ? "director_mobile" : null,
    person: c.people[0]?.fullName ?? null,
    company: displayName(c),
    closed: c.org.status === "liquidated",
    leadId: null,
  }));
}

function candidates(ctx: Ctx, world: StaffWorld, source: Record<string, unknown>): { list: Candidate[]; suggested: string } {
  const day = formatDayMonth(ctx.now());
  switch (source.kind) {
    case "places": {
      const list = placeNumbers(ctx, source).map((p) => ({ ...p, leadId: null }));
      return { list, suggested: `${placesTargetLabel(ctx, Number(source.target_id)) ?? "Места"} · ${day}` };
    }
    case "dataset": {
      const id = Number(source.dataset_id);
      return { list: companyCandidates(readyDatasetMembers(ctx, id)), suggested: `${datasetName(ctx, id)} · ${day}` };
    }
    case "registry":
      return { list: companyCandidates(matchingCompanies(ctx, filterFromObject(source.filter))), suggested: `Из реестра · ${day}` };
    case "archive": {
      const ids = Array.isArray(source.lead_ids) ? source.lead_ids.map(Number) : [];
      const list = ids
        .map((id) => world.leads.get(id))
        .filter((l): l is Lead => l !== undefined && l.archived !== null && !l.returned)
        .map((l) => ({ phone: l.phone, kind: l.kind, person: l.person, company: l.company, closed: false, leadId: l.id }));
      return { list, suggested: `Из архива · ${day}` };
    }
    default:
      fail(422, "source is required");
  }
}

const kindRank: Record<PhoneKind, number> = { director_mobile: 0, person_mobile: 0, director_direct: 1, office: 2 };

interface Receiver {
  id: number | null;
  name: string;
}

function receivers(world: StaffWorld, ids: unknown): Receiver[] {
  const list = Array.isArray(ids) ? ids.map(Number) : [];
  if (list.length > 10) fail(422, "caller_ids: at most 10");
  if (list.length === 0) return [{ id: null, name: "Общий пул" }];
  return list.map((id) => {
    const caller = callerOf(world, id);
    if (caller.state === "blocked") fail(409, `${caller.name}: доступ закрыт — базу выдать нельзя`);
    return { id: caller.id, name: caller.name };
  });
}

interface Dealt {
  preview: PackPreview;
  kept: Candidate[];
  to: Receiver[];
}

function deal(ctx: Ctx, world: StaffWorld, request: Record<string, unknown>): Dealt {
  if (!isRecord(request.source)) fail(422, "source is required");
  const to = receivers(world, request.caller_ids);
  const { list, suggested } = candidates(ctx, world, request.source);
  const now = ctx.now();
  const holders = new Map<string, number | null>();
  for (const pack of openPacks(world)) {
    for (const lead of leadsOfPack(world, pack)) if (inWork(lead)) holders.set(lead.phone, pack.callerId);
  }
  const archivedNotDue = new Map<string, number>();
  for (const lead of world.leads.values()) {
    if (lead.archived && !lead.returned && !isDue(lead, now)) archivedNotDue.set(lead.phone, lead.id);
  }
  const preview: PackPreview = {
    will_add: 0,
    selected: list.length,
    too_many: list.length > maxNumbersPerGive,
    suggested_name: suggested,
    by_kind: { director_mobile: 0, director_direct: 0, person_mobile: 0, office: 0 },
    per_caller: [],
    skipped_with_callers: [],
    skipped_in_pool: 0,
    no_phone: 0,
    archived: 0,
    closed: 0,
    duplicates: 0,
  };
  const seen = new Set<string>();
  const skippedBy = new Map<string, number>();
  const kept: Candidate[] = [];
  for (const candidate of list) {
    if (candidate.closed) {
      preview.closed++;
      continue;
    }
    if (candidate.phone === null || candidate.kind === null) {
      preview.no_phone++;
      continue;
    }
    if (seen.has(candidate.phone)) {
      preview.duplicates++;
      continue;
    }
    seen.add(candidate.phone);
    if (holders.has(candidate.phone)) {
      const holder = holders.get(candidate.phone) ?? null;
      if (holder === null) preview.skipped_in_pool++;
      else {
        const name = world.callers.find((c) => c.id === holder)?.name ?? "";
        skippedBy.set(name, (skippedBy.get(name) ?? 0) + 1);
      }
      continue;
    }
    const archivedLead = archivedNotDue.get(candidate.phone);
    if (archivedLead !== undefined && archivedLead !== candidate.leadId) {
      preview.archived++;
      continue;
    }
    kept.push(candidate);
    preview.by_kind[candidate.kind]++;
  }
  kept.sort((a, b) => kindRank[a.kind as PhoneKind] - kindRank[b.kind as PhoneKind]);
  preview.will_add = kept.length;
  preview.skipped_with_callers = [...skippedBy].map(([name, count]) => ({ name, count }));
  preview.per_caller = to.map((receiver, index) => ({
    caller_id: receiver.id as number,
    name: receiver.name,
    count: kept.filter((_, i) => i % to.length === index).length,
  }));
  return { preview, kept, to };
}

function createPacks(ctx: Ctx): PacksCreated {
  const world = staffWorld(ctx);
  const key = ctx.request.idempotencyKey || null;
  const known = key === null ? undefined : world.batches.get(key);
  if (known) return known;
  const { preview, kept, to } = deal(ctx, world, ctx.body);
  if (preview.too_many) fail(409, `Слишком много за раз — больше ${maxNumbersPerGive}. Сузьте выбор.`);
  if (kept.length === 0) fail(409, "Выдавать нечего: у выбранных нет свободных номеров");
  const now = ctx.now();
  const baseName = typeof ctx.body.name === "string" && ctx.body.name.trim() !== "" ? ctx.body.name.trim() : preview.suggested_name;
  const reason = typeof ctx.body.reason === "string" ? ctx.body.reason : null;
  const created: PacksCreated["packs"] = [];
  let dealt = 0;
  to.forEach((receiver, index) => {
    const share = kept.filter((_, i) => i % to.length === index);
    if (share.length === 0) return;
    const name = (to.length > 1 ? `${baseName} · ${receiver.name}` : baseName).slice(0, 160);
    const pack = addPack(world, name, receiver.id, now);
    pack.reason = reason;
    for (const candidate of share) {
      const id = world.next.lead++;
      // Every sixth client waits until tomorrow.
      const due = dealt++ % 6 === 5 ? now + dayMs : now;
      world.leads.set(id, {
        id,
        packId: pack.id,
        person: candidate.person,
        company: candidate.company,
        phone: candidate.phone as string,
        kind: candidate.kind as PhoneKind,
        marks: "",
        archived: null,
        returned: false,
        dueAt: due,
        lastTouchAt: null,
        lastOutcome: null,
      });
      pack.leadIds.push(id);
      if (candidate.leadId !== null) {
        const old = world.leads.get(candidate.leadId);
        if (old) old.returned = true;
      }
    }
    const callerName = receiver.id === null ? null : receiver.name;
    created.push({ id: pack.id, caller_id: receiver.id, caller_name: callerName, lead_count: share.length, name });
  });
  world.next.batch++;
  const answer = { packs: created, preview };
  if (key !== null) world.batches.set(key, answer);
  return answer;
}

function openPack(world: StaffWorld, id: number): Pack {
  const pack = world.packs.get(id);
  if (!pack || pack.closed) fail(404, "Pack not found");
  return pack;
}

function transferPack(ctx: Ctx, id: number) {
  const world = staffWorld(ctx);
  const pack = openPack(world, id);
  const target = ctx.body.caller_id === null || ctx.body.caller_id === undefined ? null : Number(ctx.body.caller_id);
  if (target !== null) {
    const caller = callerOf(world, target);
    if (caller.state === "blocked") fail(409, "Доступ закрыт — этому сотруднику базу передать нельзя");
  }
  if (pack.callerId === target) fail(409, "База уже у этого сотрудника");
  pack.callerId = target;
  pack.assignedAt = target === null ? null : ctx.now();
  return {};
}

function closePack(ctx: Ctx, id: number) {
  const world = staffWorld(ctx);
  const pack = openPack(world, id);
  const now = ctx.now();
  for (const lead of leadsOfPack(world, pack)) if (inWork(lead)) lead.archived = { reason: "closed", at: now, note: null };
  pack.closed = true;
  return {};
}

// ---------------------------------------------------------------------------
// Alerts, admins, search, overview

function resolveAlert(ctx: Ctx, id: number) {
  const world = staffWorld(ctx);
  const action = ctx.body.action;
  if (action !== "ok" && action !== "pause" && action !== "block") fail(422, "action: ok, pause or block");
  const alert = alerts(ctx, world).find((a) => a.id === id);
  if (!alert) fail(404, "Alert not found");
  if (alert.resolution !== null) return alertRecord(world, alert);
  const caller = world.callers.find((c) => c.id === alert.callerId);
  if (caller && action === "pause" && caller.state === "active") {
    Object.assign(caller, { state: "paused", pausedBy: actor, pauseReason: "Пауза по предупреждению" });
  }
  if (caller && action === "block" && caller.state !== "blocked") block(world, caller, "По предупреждению");
  if (caller && action === "ok" && caller.state === "paused" && caller.pausedBy === "bot") {
    Object.assign(caller, { state: "active", pausedBy: null, pauseReason: null });
  }
  Object.assign(alert, {
    resolution: action === "ok" ? "ok" : action === "pause" ? "paused" : "blocked",
    resolvedBy: actor,
    resolvedAt: ctx.now(),
  });
  return alertRecord(world, alert);
}

function addAdmin(ctx: Ctx) {
  requireOwner(ctx);
  const world = staffWorld(ctx);
  const username = parseTelegramUsername(typeof ctx.body.telegram === "string" ? ctx.body.telegram : "");
  if (username === null) fail(409, "Не похоже на имя в Telegram");
  let admin = world.admins.find((a) => a.username === username);
  if (admin) admin.enabled = true;
  else {
    admin = { username, enabled: true, connected: pressedStart(ctx, world, username) !== null };
    world.admins.push(admin);
  }
  return { ...admin };
}

function disableAdmin(ctx: Ctx, username: string) {
  requireOwner(ctx);
  const admin = staffWorld(ctx).admins.find((a) => a.username === username.replace(/^@/, "").toLowerCase());
  if (!admin) fail(404, "Admin not found");
  admin.enabled = false;
  return {};
}

function leadState(lead: Lead): string {
  if (lead.archived) return "archived";
  if (lead.marks.includes("t")) return "talked";
  return lead.marks === "" ? "fresh" : "retry";
}

function searchPhone(ctx: Ctx) {
  const world = staffWorld(ctx);
  const phone = phoneToE164(ctx.query.get("phone") ?? "");
  if (phone === null) fail(409, "Не похоже на российский номер");
  const items = [...world.leads.values()]
    .filter((l) => l.phone === phone)
    .sort((a, b) => b.id - a.id)
    .slice(0, 20)
    .map((lead) => ({
      lead_id: lead.id,
      company: lead.company,
      person_name: lead.person,
      caller_name: world.callers.find((c) => c.id === world.packs.get(lead.packId)?.callerId)?.name ?? null,
      state: leadState(lead),
      last_outcome: lead.lastOutcome,
      last_touch_at: lead.lastTouchAt === null ? null : iso(lead.lastTouchAt),
      touches: lead.marks.length,
    }));
  return { phone, items };
}

function overview(ctx: Ctx) {
  const world = staffWorld(ctx);
  const now = ctx.now();
  const callers = world.callers.map((c) => callerRecord(ctx, world, c));
  const working = openPacks(world).flatMap((p) =>
    leadsOfPack(world, p)
      .filter(inWork)
      .map((l) => ({ l, pool: p.callerId === null })),
  );
  const offline = ctx.switch("demo-staff") === "offline";
  return {
    totals: {
      callers_on_line: callers.filter((c) => c.online).length,
      callers_active: callers.filter((c) => c.state === "active").length,
      calls_today: callers.reduce((sum, c) => sum + c.today.calls, 0),
      talks_today: callers.reduce((sum, c) => sum + c.today.talks, 0),
      leads_in_work: working.filter((w) => !w.pool).length,
      leads_in_pool: working.filter((w) => w.pool).length,
      archive_due: [...world.leads.values()].filter((l) => !l.returned && isDue(l, now)).length,
    },
    open_alerts: alerts(ctx, world).filter((a) => a.resolution === null).length,
    bot: {
      state: offline ? "offline" : "online",
      username: botUsername,
      link: `https://t.me/${botUsername}`,
      last_poll_ok_at: iso(offline ? now - 25 * minuteMs : now - 3000),
    },
    admins: world.admins.map((a) => ({ ...a })),
    unknown_attempts: world.attempts.map((a) => ({ username: a.username, name: a.name, at: iso(a.at) })),
  };
}

function callerDetail(ctx: Ctx, id: number) {
  const world = staffWorld(ctx);
  const caller = callerOf(world, id);
  const asked = ctx.query.get("period");
  const period: StaffPeriod = asked === "7d" || asked === "30d" ? asked : "today";
  return {
    caller: callerRecord(ctx, world, caller),
    stats: callerStats(ctx, world, caller, period),
    packs: openPacks(world)
      .filter((p) => p.callerId === id)
      .map((p) => packRecord(ctx, world, p)),
    alerts: listAlerts(ctx, world, id, null),
  };
}

function packsList(ctx: Ctx) {
  const world = staffWorld(ctx);
  const callerId = ctx.query.int("caller_id");
  const pool = ctx.query.flag("pool") === true;
  const items = openPacks(world)
    .filter((p) => (pool ? p.callerId === null : callerId === null || p.callerId === callerId))
    .sort((a, b) => b.id - a.id)
    .map((p) => packRecord(ctx, world, p));
  return { items };
}

const routes = router([
  get("/staff/overview", overview),
  get("/staff/callers", (ctx) => {
    const world = staffWorld(ctx);
    return { items: world.callers.map((c) => callerRecord(ctx, world, c)) };
  }),
  post("/staff/callers", addCaller),
  get("/staff/callers/#", (ctx, p) => callerDetail(ctx, p.id())),
  post("/staff/callers/#/update", (ctx, p) => updateCaller(ctx, p.id())),
  post("/staff/callers/#/invite", (ctx, p) => {
    const world = staffWorld(ctx);
    return inviteFor(world, callerOf(world, p.id()));
  }),
  post("/staff/callers/#/pause", (ctx, p) => pauseCaller(ctx, p.id())),
  post("/staff/callers/#/resume", (ctx, p) => resumeCaller(ctx, p.id())),
  post("/staff/callers/#/block", (ctx, p) => blockCaller(ctx, p.id())),
  post("/staff/callers/#/unblock", (ctx, p) => unblockCaller(ctx, p.id())),
  get("/staff/callers/#/touches", (ctx, p) => touchesPage(ctx, p.id())),
  post("/staff/packs/preview", (ctx) => deal(ctx, staffWorld(ctx), ctx.body).preview),
  post("/staff/packs", createPacks),
  get("/staff/packs", packsList),
  post("/staff/packs/#/transfer", (ctx, p) => transferPack(ctx, p.id())),
  post("/staff/packs/#/close", (ctx, p) => closePack(ctx, p.id())),
  get("/staff/archive", archivePage),
  get("/staff/alerts", (ctx) => ({
    items: listAlerts(ctx, staffWorld(ctx), ctx.query.int("caller_id"), ctx.query.text("state")),
  })),
  post("/staff/alerts/#/resolve", (ctx, p) => resolveAlert(ctx, p.id())),
  get("/staff/admins", (ctx) => {
    requireOwner(ctx);
    return { items: staffWorld(ctx).admins.map((a) => ({ ...a })) };
  }),
  post("/staff/admins", addAdmin),
  post("/staff/admins/*/disable", (ctx, p) => disableAdmin(ctx, p.text())),
  get("/staff/search", searchPhone),
]);

export function staffArea(ctx: Ctx) {
  if (ctx.isGet && ctx.switch("demo-staff") === "hang" && /^\/staff(\/|$)/.test(ctx.request.path)) return ctx.hang();
  return routes(ctx);
}
