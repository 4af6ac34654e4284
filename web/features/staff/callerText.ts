import { dash, dayDifference, formatDayMonth, formatNumber, formatTime, toDate } from "../../lib/format";
import type { Caller } from "../../lib/records";
import type { Tone } from "../../lib/vocab";

export interface CallerName {
  name: string;
  handle: string | null;
}

export function callerDisplay(caller: Pick<Caller, "name" | "username">): CallerName {
  const username = caller.username ?? "";
  const handle = `@${username}`;
  const name = caller.name.trim();
  const bare = (name.startsWith("@") ? name.slice(1) : name).toLowerCase();
  if (name !== "" && bare !== username.toLowerCase()) return { name, handle };
  return { name: handle, handle: null };
}

export interface StatusText {
  label: string;
  tone: Tone;
  live: boolean;
}

function lastSeenText(lastSeen: string | null, now: Date): string {
  const seen = toDate(lastSeen);
  if (!seen) return "нажатий ещё не было";
  const minutes = Math.floor((now.getTime() - seen.getTime()) / 60000);
  if (minutes < 1) return "в боте только что";
  if (minutes < 60) return `в боте ${minutes} мин назад`;
  const days = dayDifference(now, seen);
  if (days <= 0) return `в боте сегодня в ${formatTime(seen)}`;
  if (days === 1) return `в боте вчера в ${formatTime(seen)}`;
  return `в боте ${formatDayMonth(seen)}`;
}

export function callerStatus(caller: Pick<Caller, "state" | "bound" | "online" | "last_seen_at">, now: Date = new Date()): StatusText {
  if (caller.state === "blocked") return { label: "доступ закрыт", tone: "error", live: false };
  if (caller.state === "paused") return { label: "пауза", tone: "warning", live: false };
  if (caller.state === "invited" || !caller.bound) return { label: "Старт не нажат", tone: "away", live: false };
  if (caller.online) return { label: "на линии", tone: "success", live: true };
  return { label: lastSeenText(caller.last_seen_at, now), tone: "faded", live: false };
}

// Who paused a caller or resolved an alert, in a few words.
export function actorLabel(text: string | null | undefined): string | null {
  const actor = (text ?? "").trim();
  if (actor === "") return null;
  if (["bot", "auto", "system", "anomaly", "staff_bot", "бот"].includes(actor.toLowerCase())) return "бот";
  const telegram = /^tg:@?([A-Za-z0-9_]{3,32})$/.exec(actor)?.[1];
  if (telegram) return `@${telegram}`;
  const key = /^([a-z0-9-]+)@k\d+$/.exec(actor);
  if (key) return key[1] === "key" ? "в программе" : (key[1] ?? null);
  if (/^[A-Za-z]*-app$/i.test(actor)) return "в программе";
  return actor;
}

export function pauseText(caller: Pick<Caller, "state" | "paused_by" | "pause_reason">): string | null {
  if (caller.state !== "paused") return null;
  const who = actorLabel(caller.paused_by);
  let reason: string | null = (caller.pause_reason ?? "").trim().replace(/[.\s]+$/, "");
  if (reason === "" || reason.toLowerCase() === "пауза из программы") reason = null;
  else {
    reason = reason.replace(/^пауза\s+/i, "");
    reason = reason.charAt(0).toLowerCase() + reason.slice(1);
  }
  if (who === "бот") return reason ? `Автопауза: ${reason}` : "Автопауза";
  const head = who ? `Пауза · ${who}` : "Пауза";
  return reason ? `${head}: ${reason}` : head;
}

export function todayCounts(today: Caller["today"]): { calls: number; dropped: number; talks: number } {
  return { calls: today.calls, dropped: Math.max(0, today.touches - today.talks), talks: today.talks };
}

export function queueText(queue: Caller["queue"]): { total: string; now: string | null } {
  if (queue.total <= 0) return { total: dash, now: null };
  return { total: formatNumber(queue.total), now: queue.due_now > 0 ? `сейчас ${formatNumber(queue.due_now)}` : "сейчас нет" };
}
