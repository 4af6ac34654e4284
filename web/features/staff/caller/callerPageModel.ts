import { formatNumber, pluralRu } from "../../../lib/format";
import type { Caller, CallerStats } from "../../../lib/records";
import { callerDisplay } from "../callerText";

// Only a whole number above 0 names a caller.
export function parseCallerId(text: string | null): number | null {
  if (text === null || text.trim() === "") return null;
  const id = Number(text);
  return Number.isInteger(id) && id > 0 ? id : null;
}

export function releaseText(released: { released_packs: number; released_leads: number }): string {
  const packs = released.released_packs;
  if (!(packs > 0)) return "Баз у сотрудника не было.";
  const leads = released.released_leads;
  return `В общий пул ${pluralRu(packs, "вернулась", "вернулись", "вернулись")} ${formatNumber(packs)} ${pluralRu(packs, "база", "базы", "баз")} — ${formatNumber(leads)} ${pluralRu(leads, "клиент", "клиента", "клиентов")}.`;
}

export interface DayBar {
  date: string;
  // The day at local noon, so that no time zone moves it to another day.
  day: Date;
  calls: number;
  talks: number;
  // Percent of the chart's height; 0 for a day without calls.
  height: number;
  // Percent of the bar that is talks.
  talkShare: number;
}

export function dayBars(days: CallerStats["days"]): DayBar[] {
  const most = Math.max(1, ...days.map((d) => d.calls));
  return days.map((d) => {
    const [year, month, date] = d.date.split("-").map(Number);
    return {
      date: d.date,
      day: new Date(year ?? 1970, (month ?? 1) - 1, date ?? 1, 12),
      calls: d.calls,
      talks: d.talks,
      height: d.calls > 0 ? Math.max(4, (d.calls / most) * 100) : 0,
      talkShare: d.calls > 0 ? Math.min(100, (d.talks / d.calls) * 100) : 0,
    };
  });
}

// What the settings form starts from: the caller's own name only when it
// differs from the handle.
export function settingsBase(caller: Pick<Caller, "name" | "username" | "max_touches">): { name: string; touches: string } {
  return {
    name: callerDisplay(caller).handle ? caller.name.trim() : "",
    touches: String(caller.max_touches),
  };
}

export interface SettingsChange {
  name: string | null;
  max_touches: number | null;
}

// The members that changed, or null when there is nothing valid to send.
export function settingsChange(
  base: { name: string; touches: string },
  typedName: string,
  touchesLimit: number | null,
  maxTouches: number,
): SettingsChange | null {
  if (touchesLimit === null) return null;
  const name = typedName.replace(/\s+/g, " ").trim();
  const nameChanged = name !== "" && name !== base.name;
  const touchesChanged = touchesLimit !== maxTouches;
  if (!nameChanged && !touchesChanged) return null;
  return { name: nameChanged ? name : null, max_touches: touchesChanged ? touchesLimit : null };
}
