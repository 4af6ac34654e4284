import { formatMoneyRub, monthsGenitive as months, readCalendarDate } from "../../../lib/format";
import type { BirthdayPerson } from "../../../lib/records";

const weekdays = ["вс", "пн", "вт", "ср", "чт", "пт", "сб"];

// Whole days between two calendar dates.
export function dayDistance(date: string, today: string): number | null {
  const a = readCalendarDate(date);
  const b = readCalendarDate(today);
  if (!a || !b) return null;
  return Math.round((a.utc - b.utc) / 86400000);
}

// "Сегодня", "Завтра" or "пт 19 декабря" (the weekday taken in UTC).
export function dayLabel(date: string, today: string): string {
  const difference = dayDistance(date, today);
  if (difference === 0) return "Сегодня";
  if (difference === 1) return "Завтра";
  const day = readCalendarDate(date);
  if (!day) return date;
  return `${weekdays[day.weekday] ?? ""} ${day.day} ${months[day.month - 1] ?? ""}`;
}

// "Сегодня, 28 февраля".
export function todayHeader(today: string, timezone: string): string {
  const day = readCalendarDate(today);
  const head = day ? `Сегодня, ${day.day} ${months[day.month - 1] ?? ""}` : "Сегодня";
  return timezone === "Europe/Moscow" ? `${head} · по Москве` : head;
}

const roleWords: Record<string, string> = {
  director: "директор",
  general_director: "генеральный директор",
  ceo: "генеральный директор",
  head: "руководитель",
  manager: "управляющий",
  founder: "учредитель",
  owner: "владелец",
  shareholder: "акционер",
  participant: "участник",
  chairman: "председатель",
  president: "президент",
  accountant: "бухгалтер",
  chief_accountant: "главный бухгалтер",
  individual_entrepreneur: "ИП",
  entrepreneur: "ИП",
};

export function roleText(role: string | null | undefined): string | null {
  const words: string[] = [];
  for (const raw of (role ?? "").split(",")) {
    const part = raw.replace(/\s+/g, " ").trim();
    if (part === "") continue;
    const code = part.toLowerCase();
    const word = Object.prototype.hasOwnProperty.call(roleWords, code)
      ? (roleWords[code] as string)
      : /^[A-ZА-ЯЁ]{1,4}$/.test(part)
        ? part
        : code;
    if (!words.includes(word)) words.push(word);
  }
  return words.length > 0 ? words.join(", ") : null;
}

export type BirthdayCompany = BirthdayPerson["companies"][number];

export interface MergedCompany extends BirthdayCompany {
  // Entries the server sent for this company.
  entries: number;
}

export function mergeCompanies(companies: readonly BirthdayCompany[]): MergedCompany[] {
  const merged = new Map<
    number,
    { first: BirthdayCompany; roles: string[]; revenue: BirthdayCompany["revenue"]; year: number | null; entries: number }
  >();
  for (const company of companies) {
    const seen = merged.get(company.organization_id);
    if (!seen) {
      merged.set(company.organization_id, {
        first: company,
        roles: company.role ? [company.role] : [],
        revenue: company.revenue,
        year: company.revenue_year,
        entries: 1,
      });
      continue;
    }
    seen.entries += 1;
    if (company.role) seen.roles.push(company.role);
    if ((seen.revenue === null || seen.revenue === "") && company.revenue !== null && company.revenue !== "")
      seen.revenue = company.revenue;
    if (seen.year === null && company.revenue_year !== null) seen.year = company.revenue_year;
  }
  return [...merged.values()].map(({ first, roles, revenue, year, entries }) => ({
    ...first,
    role: roleText(roles.join(",")),
    revenue,
    revenue_year: year,
    entries,
  }));
}

// Roles, then revenue with its year; null when neither is known.
export function companyFacts(company: Pick<BirthdayCompany, "role" | "revenue" | "revenue_year">): string | null {
  const parts: string[] = [];
  const roles = roleText(company.role);
  if (roles) parts.push(roles);
  const revenue = company.revenue === null || company.revenue === "" ? Number.NaN : Number(company.revenue);
  if (Number.isFinite(revenue)) {
    parts.push(`${formatMoneyRub(revenue)}${company.revenue_year !== null ? ` (${company.revenue_year})` : ""}`);
  }
  return parts.length > 0 ? parts.join(" · ") : null;
}

// Born on the 29th of February and shown on a 28th of February.
export function leapBirthdayShown(birthDate: string, shownDate: string): boolean {
  return /-02-29$/.test(birthDate) && /-02-28$/.test(shownDate);
}
