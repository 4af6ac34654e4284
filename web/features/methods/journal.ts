import { dayDifference, formatShortDate, formatTime, formatWhen, toDate } from "../../lib/format";
import type { JobResult, MethodCode, Pipeline, PipelineJob, TelegramLive, TelegramLogEntry, TelegramPhase } from "../../lib/records";
import { companyTitle } from "../../lib/titles";
import { jobResultLabel, jobStateLabels, labelOf, telegramPauseText, type Tone } from "../../lib/vocab";

// The journal of a lookup method: what it did, built from the job pipeline,
// the Dukhless bot log and the phase changes seen on the page.

export type JournalIcon =
  "send" | "answer" | "phone" | "email" | "found" | "no_data" | "review" | "error" | "limit" | "stopped" | "started" | "offline";

export interface JournalEntry {
  id: string;
  // Milliseconds since the epoch.
  at: number;
  title: string;
  detail: string | null;
  companyId: number | null;
  icon: JournalIcon;
  tone: Tone;
}

export const journalLimit = 24;
const logAgeLimitMs = 72 * 3600 * 1000;
const stoppedByError = "Остановлен из-за ошибки";

const msOf = (moment: string | null | undefined): number | null => toDate(moment)?.getTime() ?? null;

// How a job is named in lists: its company, else its INN.
export function jobLabel(job: Pick<PipelineJob, "company_name" | "inn">): string {
  if (job.company_name.trim() !== "") return companyTitle(job.company_name);
  if (job.inn !== null && job.inn.trim() !== "") return `ИНН ${job.inn}`;
  return "Без названия";
}

const doneTitles: Record<JobResult, { title: string; icon: JournalIcon }> = {
  phone: { title: "Найден телефон", icon: "phone" },
  email: { title: "Найдена почта", icon: "email" },
  found: { title: "Найдены данные", icon: "found" },
  no_data: { title: "Нет данных", icon: "no_data" },
  review: { title: "Под вопросом", icon: "review" },
  error: { title: "Не получилось", icon: "error" },
};
const unknownDone: { title: string; icon: JournalIcon } = { title: "—", icon: "review" };

export function jobOutcome(job: Pick<PipelineJob, "result" | "state">): JobResult {
  if (job.result) return job.result;
  if (job.state === "found" || job.state === "no_data" || job.state === "review") return job.state;
  return "error";
}

// A log payload as an object: given as one, or as JSON text of one.
function payloadOf(entry: TelegramLogEntry): Record<string, unknown> {
  let value: unknown = entry.payload;
  if (typeof value === "string") {
    try {
      value = JSON.parse(value);
    } catch {
      return {};
    }
  }
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

function logEntry(entry: TelegramLogEntry, now: number): JournalEntry | null {
  const at = msOf(entry.created_at);
  if (at === null || entry.category !== "telegram" || now - at > logAgeLimitMs) return null;
  const payload = payloadOf(entry);
  const code = typeof payload.error_code === "string" ? payload.error_code : null;
  const title = entry.title.toLowerCase();
  const base = { id: `log-${entry.id}`, at, companyId: null, tone: "error" as const };
  if (title.includes("preflight")) {
    if (payload.ready !== false) return null;
    return { ...base, title: "Нет связи с ботом", detail: telegramPauseText(code), icon: "offline" };
  }
  if (title.includes("paused") || entry.severity === "error" || entry.severity === "critical") {
    return { ...base, title: "Остановлен", detail: telegramPauseText(code) ?? stoppedByError, icon: "stopped" };
  }
  return null;
}

export interface JournalInput {
  method: MethodCode;
  pipeline: Pipeline | null | undefined;
  live?: TelegramLive | null;
  logs?: readonly TelegramLogEntry[];
  extra?: readonly JournalEntry[];
  now: number;
}

export function buildJournal({ method, pipeline, live = null, logs = [], extra = [], now }: JournalInput): JournalEntry[] {
  const entries: JournalEntry[] = [];
  const working = (pipeline?.working.items ?? []).filter((job) => job.method_code === method);
  for (const job of working) {
    const answered = job.state === "answered" || job.state === "processing";
    entries.push({
      id: `work-${job.job_id}-${job.state}`,
      at: msOf(job.updated_at) ?? now,
      title: answered ? "Ответ получен" : "Отправлен запрос",
      detail: jobLabel(job),
      companyId: job.organization_id || null,
      icon: answered ? "answer" : "send",
      tone: labelOf(jobStateLabels, job.state, null)?.tone ?? "information",
    });
  }
  for (const job of (pipeline?.done.items ?? []).filter((item) => item.method_code === method)) {
    const outcome = jobOutcome(job);
    const done = labelOf(doneTitles, outcome, unknownDone);
    entries.push({
      id: `done-${job.job_id}`,
      at: msOf(job.completed_at) ?? msOf(job.updated_at) ?? now,
      title: done.title,
      detail: jobLabel(job),
      companyId: job.organization_id || null,
      icon: done.icon,
      tone: jobResultLabel(outcome).tone,
    });
  }
  const latest = entries.length > 0 ? Math.max(...entries.map((e) => e.at)) : null;
  const after = latest === null ? now : latest + 1;

  const fromLogs = method === "telegram" ? logs.map((entry) => logEntry(entry, now)).filter((e): e is JournalEntry => e !== null) : [];

  if (method === "telegram" && live) {
    if (live.phase === "waiting_limit") {
      entries.push({
        id: `limit-${live.pause_reason ?? "cap"}`,
        at: after,
        title: "Лимит исчерпан",
        detail: live.next_send_at ? `Продолжит ${formatWhen(live.next_send_at, new Date(now))}` : null,
        companyId: null,
        icon: "limit",
        tone: "warning",
      });
    } else if (live.phase === "problem") {
      const detail = telegramPauseText(live.pause_reason) ?? stoppedByError;
      const told = fromLogs.some((e) => e.detail === detail && (latest === null || e.at >= latest));
      if (!told) {
        entries.push({
          id: `problem-${live.pause_reason ?? "unknown"}`,
          at: after,
          title: "Остановлен",
          detail,
          companyId: null,
          icon: "stopped",
          tone: "error",
        });
      }
    } else if (live.phase === "running" && live.current) {
      const title = companyTitle(live.current.company_name);
      if (!working.some((job) => jobLabel(job) === title)) {
        entries.push({
          id: `current-${live.current.started_at}`,
          at: msOf(live.current.started_at) ?? now,
          title: "Отправлен запрос",
          detail: title,
          companyId: null,
          icon: "send",
          tone: "information",
        });
      }
    }
  }

  const seen = new Set<string>();
  return [...entries, ...fromLogs, ...extra]
    .filter((entry) => (seen.has(entry.id) ? false : (seen.add(entry.id), true)))
    .sort((a, b) => b.at - a.at)
    .slice(0, journalLimit);
}

const runningPhases: ReadonlySet<TelegramPhase> = new Set(["starting", "running"]);

// What a change of the Dukhless phase seen on the page adds to the journal.
export function phaseChangeEntry(from: TelegramPhase, to: TelegramPhase, at: number): JournalEntry | null {
  if (to === "stopped" && from !== "stopped") {
    return { id: `seen-stopped-${at}`, at, title: "Остановлен", detail: null, companyId: null, icon: "stopped", tone: "faded" };
  }
  if ((from === "stopped" || from === "problem") && runningPhases.has(to)) {
    return { id: `seen-started-${at}`, at, title: "Запущен", detail: null, companyId: null, icon: "started", tone: "success" };
  }
  return null;
}

// An entry's time: the clock time for today (or later), "вчера", else the date.
export function journalTime(at: number, now: Date): string {
  const date = new Date(at);
  const days = dayDifference(date, now);
  if (days >= 0) return formatTime(date);
  if (days === -1) return "вчера";
  return formatShortDate(date);
}
