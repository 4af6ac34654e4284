// Russian formatting of counts, numbers, money, phones, durations and dates.
// Numbers and month names are written out here rather than taken from the
// engine's locale data, so every web engine prints the same characters.

export const noBreakSpace = "\u00a0";
export const dash = "—";

// The plural form for a count: "one" for 1, 21, 101; "few" for 2–4, 22–24;
// "many" for the rest. Negative and fractional counts use the whole absolute value.
export function pluralRu(n: number, one: string, few: string, many: string): string {
  const whole = Math.trunc(Math.abs(n));
  const lastTwo = whole % 100;
  const last = whole % 10;
  if (last === 1 && lastTwo !== 11) return one;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return few;
  return many;
}

type NumberInput = number | string | null | undefined;

function toFiniteNumber(value: NumberInput): number | null {
  if (value === null || value === undefined) return null;
  if (typeof value === "string" && value.trim() === "") return null;
  const number = typeof value === "number" ? value : Number(value);
  return Number.isFinite(number) ? number : null;
}

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, noBreakSpace);
}

// The shortest decimal digits of a finite number that is not negative, split
// at the decimal point ("1.5e-7" becomes "0" and "00000015").
function decimalParts(value: number): { whole: string; fraction: string } {
  const match = /^(\d+)(?:\.(\d+))?(?:e([+-]\d+))?$/.exec(String(value));
  if (!match) throw new RangeError(`cannot write ${value} in decimal digits`);
  const [, lead = "0", rest = "", exponent = "0"] = match;
  let digits = lead + rest;
  let point = lead.length + Number(exponent);
  if (point <= 0) {
    digits = "0".repeat(1 - point) + digits;
    point = 1;
  }
  if (point > digits.length) digits += "0".repeat(point - digits.length);
  return { whole: digits.slice(0, point), fraction: digits.slice(point) };
}

// Rounds half away from zero on the shortest decimal form of the number, as
// the engines' number formatting does (1.005 to two digits is 1.01).
function roundedParts(value: number, fractionDigits: number): { whole: string; fraction: string } {
  const { whole, fraction } = decimalParts(value);
  if (fraction.length <= fractionDigits) return { whole, fraction };
  const kept = whole + fraction.slice(0, fractionDigits);
  const up = (fraction[fractionDigits] ?? "0") >= "5";
  const digits = up ? (BigInt(kept) + 1n).toString().padStart(kept.length, "0") : kept;
  const cut = digits.length - fractionDigits;
  return { whole: digits.slice(0, cut), fraction: digits.slice(cut) };
}

// The ru-RU number form: thousands grouped by a no-break space, a decimal
// comma, at most `fractionDigits` digits after it and no padding zeros.
export function formatNumber(value: NumberInput, fractionDigits = 0): string {
  const number = toFiniteNumber(value);
  if (number === null) return dash;
  const { whole, fraction } = roundedParts(Math.abs(number), fractionDigits);
  const shownFraction = fraction.replace(/0+$/, "");
  const integer = whole.replace(/^0+(?=\d)/, "");
  const negative = number < 0 && /[1-9]/.test(integer + shownFraction);
  return `${negative ? "-" : ""}${groupThousands(integer)}${shownFraction ? `,${shownFraction}` : ""}`;
}

export function formatCount(n: number, one: string, few: string, many: string): string {
  return `${formatNumber(n)} ${pluralRu(n, one, few, many)}`;
}

export const companiesCount = (n: number) => formatCount(n, "компания", "компании", "компаний");
export const peopleCount = (n: number) => formatCount(n, "человек", "человека", "человек");
export const headsCount = (n: number) => formatCount(n, "руководитель", "руководителя", "руководителей");
export const creditsCount = (n: number) => formatCount(n, "кредит", "кредита", "кредитов");
// "из 21 компании", "из 5 компаний".
export const ofCompaniesCount = (n: number) => `из ${formatCount(n, "компании", "компаний", "компаний")}`;

export function percentOf(done: number, total: number): number {
  if (total === 0) return 0;
  if (done >= total) return 100;
  return Math.trunc((done / total) * 100);
}

export function formatMoneyRub(value: NumberInput): string {
  const number = toFiniteNumber(value);
  if (number === null) return dash;
  const size = Math.abs(number);
  if (size >= 1e9) return `${formatNumber(number / 1e9, 1)} млрд ₽`;
  if (size >= 1e6) return `${formatNumber(number / 1e6, 1)} млн ₽`;
  if (size >= 1e3) return `${formatNumber(number / 1e3, 0)} тыс. ₽`;
  return `${formatNumber(number)} ₽`;
}

// "+7 912 345-67-89" for a Russian number with 11 digits; any other text as
// given; no text at all (a missing or wrongly typed field) is a dash.
export function formatPhoneRu(text: unknown): string {
  if (typeof text !== "string") return dash;
  const digits = text.replace(/\D/g, "");
  if (digits.length !== 11 || (digits[0] !== "7" && digits[0] !== "8")) return text;
  return `+7 ${digits.slice(1, 4)} ${digits.slice(4, 7)}-${digits.slice(7, 9)}-${digits.slice(9, 11)}`;
}

export function formatDuration(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds)) return dash;
  const s = Math.max(0, Math.round(seconds));
  if (s < 60) return `${s} с`;
  const m = Math.round(s / 60);
  if (m < 60) return `${m} мин`;
  const h = Math.trunc(m / 60);
  const r = m % 60;
  if (h < 24) return r === 0 ? `${h} ч` : `${h} ч ${r} мин`;
  const d = Math.trunc(h / 24);
  const q = h % 24;
  return q === 0 ? `${d} дн` : `${d} дн ${q} ч`;
}

// ---------------------------------------------------------------------------
// Times and dates, in the computer's local time zone

export type Moment = Date | string | number | null | undefined;

// Month names in the genitive, as in "2 марта".
export const monthsGenitive = [
  "января",
  "февраля",
  "марта",
  "апреля",
  "мая",
  "июня",
  "июля",
  "августа",
  "сентября",
  "октября",
  "ноября",
  "декабря",
] as const;

// The short month names of the ru-RU day-and-month form, without their dot.
const monthsShort = ["янв", "февр", "мар", "апр", "мая", "июн", "июл", "авг", "сент", "окт", "нояб", "дек"] as const;

// The month's name by its number from 0, as Date.getMonth() gives it.
const genitiveOf = (month: number): string => monthsGenitive[month] ?? "";
const shortOf = (month: number): string => monthsShort[month] ?? "";

export function toDate(moment: Moment): Date | null {
  if (moment === null || moment === undefined || moment === "") return null;
  const date = moment instanceof Date ? moment : new Date(moment);
  return Number.isNaN(date.getTime()) ? null : date;
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

const timeOf = (date: Date) => `${twoDigits(date.getHours())}:${twoDigits(date.getMinutes())}`;

const dayMonthOf = (date: Date) => `${date.getDate()} ${genitiveOf(date.getMonth())}`;

// The day-month form, with the year when it is not the year of `now`.
export const dayMonthMaybeYear = (date: Date, now: Date) =>
  date.getFullYear() === now.getFullYear() ? dayMonthOf(date) : `${dayMonthOf(date)} ${date.getFullYear()}`;

// Local calendar days from `now` to `date`: 0 today, 1 tomorrow, -1 yesterday.
export function dayDifference(date: Date, now: Date): number {
  const start = (d: Date) => new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime();
  return Math.round((start(date) - start(now)) / 86400000);
}

export function formatTime(moment: Moment): string {
  const date = toDate(moment);
  return date ? timeOf(date) : dash;
}

export function formatShortDate(moment: Moment): string {
  const date = toDate(moment);
  return date ? `${date.getDate()} ${shortOf(date.getMonth())}` : dash;
}

export function formatDayMonth(moment: Moment): string {
  const date = toDate(moment);
  return date ? dayMonthOf(date) : dash;
}

export function formatRelativeDay(moment: Moment, now: Date = new Date()): string {
  const date = toDate(moment);
  if (!date) return dash;
  const time = timeOf(date);
  switch (dayDifference(date, now)) {
    case 0:
      return `сегодня в ${time}`;
    case -1:
      return `вчера в ${time}`;
    case 1:
      return `завтра в ${time}`;
    default:
      return `${dayMonthOf(date)} в ${time}`;
  }
}

export function formatWhen(moment: Moment, now: Date = new Date()): string {
  const date = toDate(moment);
  if (!date) return dash;
  const days = dayDifference(date, now);
  if (days === 0) return `в ${timeOf(date)}`;
  if (days === 1) return `завтра в ${timeOf(date)}`;
  return dayMonthMaybeYear(date, now);
}

export function formatAgo(moment: Moment, now: Date = new Date()): string {
  const date = toDate(moment);
  if (!date) return dash;
  const seconds = Math.round((now.getTime() - date.getTime()) / 1000);
  if (seconds < 45) return "только что";
  if (seconds < 3600) return `${Math.max(1, Math.round(seconds / 60))} мин назад`;
  if (seconds < 86400) return `${Math.round(seconds / 3600)} ч назад`;
  const days = Math.round(seconds / 86400);
  if (days === 1) return "вчера";
  return `${days} ${pluralRu(days, "день", "дня", "дней")} назад`;
}

export const moreThanAYear = "больше года";

export function formatEta(moment: Moment, now: Date = new Date(), approximate = true): string {
  const date = toDate(moment);
  if (!date) return dash;
  const prefix = approximate ? "≈ " : "";
  const seconds = (date.getTime() - now.getTime()) / 1000;
  if (seconds <= 60) return `${prefix}через минуту`;
  if (seconds < 3600) return `${prefix}через ${Math.round(seconds / 60)} мин`;
  if (seconds > 28944000) return moreThanAYear;
  const days = dayDifference(date, now);
  if (days === 0) return `${prefix}сегодня к ${timeOf(date)}`;
  if (days === 1) return `${prefix}завтра к ${timeOf(date)}`;
  return `${prefix}${dayMonthMaybeYear(date, now)}`;
}

export function secondsUntil(moment: Moment, now: Date = new Date()): number {
  const date = toDate(moment);
  if (!date) return 0;
  return Math.max(0, Math.round((date.getTime() - now.getTime()) / 1000));
}

// A name that says which day it was made: "Рестораны · 5 марта".
export function nameWithDate(name: unknown, now: Date = new Date()): string | null {
  const trimmed = typeof name === "string" ? name.trim() : "";
  if (trimmed === "") return null;
  const today = dayMonthOf(now);
  return trimmed.includes(today) ? trimmed : `${trimmed} · ${today}`;
}

// "2024-03-05…" becomes "05.03.2024"; other texts stay as they are.
export function formatIsoDate(text: unknown): string {
  if (typeof text !== "string" || text === "") return dash;
  const match = /^(\d{4})-(\d{1,2})-(\d{1,2})/.exec(text);
  if (!match) return text;
  const [, year = "", month = "", day = ""] = match;
  return `${day.padStart(2, "0")}.${month.padStart(2, "0")}.${year}`;
}

// For copying an INN or a number.
export function withoutBlanks(text: unknown): string {
  return typeof text === "string" ? text.replace(/\s+/g, "") : "";
}

// ---------------------------------------------------------------------------
// Calendar dates ("YYYY-MM-DD") read as days of the calendar, in UTC, so the
// computer's own time zone never moves them to another day.

export interface CalendarDate {
  year: number;
  month: number;
  day: number;
  // 0 for Sunday.
  weekday: number;
  // Midnight UTC of the day.
  utc: number;
}

export function readCalendarDate(text: unknown): CalendarDate | null {
  const match = typeof text === "string" ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(text) : null;
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const utc = Date.UTC(year, month - 1, day);
  const date = new Date(utc);
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return null;
  return { year, month, day, weekday: date.getUTCDay(), utc };
}

// "28 февраля" of a calendar date; the text itself when it is no date.
export function formatCalendarDayMonth(text: unknown): string {
  if (typeof text !== "string") return dash;
  const date = readCalendarDate(text);
  return date ? `${date.day} ${genitiveOf(date.month - 1)}` : text;
}
