// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  companiesCount,
  creditsCount,
  formatAgo,
  formatDayMonth,
  formatDuration,
  formatEta,
  formatCalendarDayMonth,
  formatIsoDate,
  formatMoneyRub,
  formatNumber,
  formatPhoneRu,
  formatRelativeDay,
  formatShortDate,
  formatTime,
  formatWhen,
  headsCount,
  nameWithDate,
  ofCompaniesCount,
  peopleCount,
  percentOf,
  pluralRu,
  readCalendarDate,
  secondsUntil,
  withoutBlanks,
} from "./format";

const nbsp = "\u00a0";

describe("pluralRu", () => {
  it.each([
    [[1, 21, 101, -1, 1.7, -21.2], "компания"],
    [[2, 3, 4, 22, 104, -3, 2.9], "компании"],
    [[0, 5, 11, 12, 13, 14, 111, 112, 25, 0.5, -12], "компаний"],
  ])("%j → %s", (counts, word) => {
    for (const n of counts) expect(pluralRu(n, "компания", "компании", "компаний")).toBe(word);
  });
});

describe("formatNumber", () => {
  it.each<[Parameters<typeof formatNumber>[0], number | undefined, string]>([
    [0, undefined, "0"],
    [999, undefined, "999"],
    [1000, undefined, `1${nbsp}000`],
    [1234567, undefined, `1${nbsp}234${nbsp}567`],
    [-1234567.8, undefined, `-1${nbsp}234${nbsp}568`],
    [1234.5678, 2, `1${nbsp}234,57`],
    [1.5, 1, "1,5"],
    [2.0, 2, "2"],
    [1.25, 1, "1,3"],
    // Rounded on the shortest decimal form, as the engines do, not on the binary value.
    [1.005, 2, "1,01"],
    [895171428981.7825, 3, `895${nbsp}171${nbsp}428${nbsp}981,783`],
    [9.995, 2, "10"],
    [1.5e-7, 7, "0,0000002"],
    [1e21, undefined, `1${nbsp}000${nbsp}000${nbsp}000${nbsp}000${nbsp}000${nbsp}000${nbsp}000`],
    [-0.4, undefined, "0"],
    ["12400000.00", undefined, `12${nbsp}400${nbsp}000`],
    ["0.020", 3, "0,02"],
    [null, undefined, "—"],
    [undefined, undefined, "—"],
    ["", undefined, "—"],
    ["  ", undefined, "—"],
    ["abc", undefined, "—"],
    [Number.NaN, undefined, "—"],
    [Number.POSITIVE_INFINITY, undefined, "—"],
  ])("%j with %j digits → %j", (value, digits, text) => {
    expect(formatNumber(value, digits)).toBe(text);
  });
});

describe("counts", () => {
  it.each([
    [companiesCount(1), "1 компания"],
    [companiesCount(1021), `1${nbsp}021 компания`],
    [peopleCount(3), "3 человека"],
    [peopleCount(5), "5 человек"],
    [headsCount(12), "12 руководителей"],
    [creditsCount(2), "2 кредита"],
    [ofCompaniesCount(21), "из 21 компании"],
    [ofCompaniesCount(5), "из 5 компаний"],
  ])("%j", (text, expected) => {
    expect(text).toBe(expected);
  });

  it.each([
    [0, 0, 0],
    [5, 0, 0],
    [10, 10, 100],
    [11, 10, 100],
    [1, 3, 33],
    [2, 3, 66],
    [999, 1000, 99],
  ])("percentOf(%i, %i) = %i", (done, total, percent) => {
    expect(percentOf(done, total)).toBe(percent);
  });
});

describe("formatMoneyRub", () => {
  it.each<[Parameters<typeof formatMoneyRub>[0], string]>([
    [1500000000, "1,5 млрд ₽"],
    [-2000000000, "-2 млрд ₽"],
    ["12400000.00", "12,4 млн ₽"],
    [1000000, "1 млн ₽"],
    [999, "999 ₽"],
    [1000, "1 тыс. ₽"],
    [15499, "15 тыс. ₽"],
    [15500, "16 тыс. ₽"],
    [999999, `1${nbsp}000 тыс. ₽`],
    [0, "0 ₽"],
    [null, "—"],
    ["", "—"],
    ["n/a", "—"],
  ])("%j → %j", (value, text) => {
    expect(formatMoneyRub(value)).toBe(text);
  });
});

describe("formatPhoneRu", () => {
  it.each([
    ["79123456789", "+7 912 345-67-89"],
    ["8 (912) 345-67-89", "+7 912 345-67-89"],
    ["+7 912 345 67 89", "+7 912 345-67-89"],
    ["69123456789", "69123456789"],
    ["9123456789", "9123456789"],
    ["+44 20 7946 0958", "+44 20 7946 0958"],
    ["", ""],
    [null, "—"],
    [undefined, "—"],
    [79123456789, "—"],
    [{ phone: "79123456789" }, "—"],
  ])("%j → %j", (text, formatted) => {
    expect(formatPhoneRu(text)).toBe(formatted);
  });
});

describe("formatDuration", () => {
  it.each<[number | null, string]>([
    [59.4, "59 с"],
    [59.5, "1 мин"],
    [-5, "0 с"],
    [0, "0 с"],
    [89, "1 мин"],
    [90, "2 мин"],
    // The rounding to whole minutes comes first, so 3599 s is one hour.
    [3599, "1 ч"],
    [3600 + 25 * 60, "1 ч 25 мин"],
    [86399, "1 дн"],
    [90000, "1 дн 1 ч"],
    [2 * 86400, "2 дн"],
    [Number.NaN, "—"],
    [null, "—"],
  ])("%j → %j", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
  });
});

describe("times and dates", () => {
  // Local times, so the cases hold in any time zone.
  const now = new Date(2025, 2, 5, 14, 7, 0);
  const at = (day: number, hours: number, minutes: number, month = 2, year = 2025) => new Date(year, month, day, hours, minutes);

  it("writes the time, the short date and the day-month form", () => {
    expect(formatTime(at(5, 9, 3))).toBe("09:03");
    expect(formatTime(null)).toBe("—");
    expect(formatTime("not a date")).toBe("—");
    expect(formatShortDate(at(5, 9, 3))).toBe("5 мар");
    expect(formatShortDate(at(1, 0, 0, 4))).toBe("1 мая");
    expect(formatShortDate(at(7, 0, 0, 8))).toBe("7 сент");
    expect(formatShortDate(at(2, 0, 0, 1))).toBe("2 февр");
    expect(formatDayMonth(at(5, 9, 3))).toBe("5 марта");
    expect(formatDayMonth(at(31, 0, 0, 11))).toBe("31 декабря");
    expect(formatDayMonth(undefined)).toBe("—");
  });

  it.each([
    [at(5, 0, 0), "сегодня в 00:00"],
    [at(4, 23, 59), "вчера в 23:59"],
    [at(6, 8, 30), "завтра в 08:30"],
    [at(1, 8, 30), "1 марта в 08:30"],
    [at(1, 8, 30, 0, 2024), "1 января в 08:30"],
  ])("formatRelativeDay %s → %j", (moment, text) => {
    expect(formatRelativeDay(moment, now)).toBe(text);
  });

  it.each([
    [at(5, 18, 0), "в 18:00"],
    [at(6, 9, 15), "завтра в 09:15"],
    [at(4, 9, 15), "4 марта"],
    [at(20, 9, 15, 5), "20 июня"],
    [at(3, 1, 0, 0, 2026), "3 января 2026"],
  ])("formatWhen %s → %j", (moment, text) => {
    expect(formatWhen(moment, now)).toBe(text);
  });

  it.each([
    [44, "только что"],
    [-300, "только что"],
    [45, "1 мин назад"],
    [150, "3 мин назад"],
    [3599, "60 мин назад"],
    [3600, "1 ч назад"],
    [86399, "24 ч назад"],
    [86400, "вчера"],
    [2 * 86400, "2 дня назад"],
    [5 * 86400, "5 дней назад"],
    [21 * 86400, "21 день назад"],
  ])("formatAgo %i s → %j", (secondsAgo, text) => {
    expect(formatAgo(new Date(now.getTime() - secondsAgo * 1000), now)).toBe(text);
  });

  it.each<[number, boolean, string]>([
    [30, true, "≈ через минуту"],
    [60, true, "≈ через минуту"],
    [-120, true, "≈ через минуту"],
    [61, false, "через 1 мин"],
    [25 * 60, true, "≈ через 25 мин"],
    [3 * 3600, true, "≈ сегодня к 17:07"],
    [20 * 3600, true, "≈ завтра к 10:07"],
    [3 * 86400, true, "≈ 8 марта"],
    [300 * 86400, true, "≈ 30 декабря"],
    [330 * 86400, false, "29 января 2026"],
    [400 * 86400, true, "больше года"],
  ])("formatEta %i s ahead (approximate %s) → %j", (secondsAhead, approximate, text) => {
    expect(formatEta(new Date(now.getTime() + secondsAhead * 1000), now, approximate)).toBe(text);
  });

  it("counts seconds until a moment, never below 0", () => {
    expect(secondsUntil(new Date(now.getTime() + 1499), now)).toBe(1);
    expect(secondsUntil(new Date(now.getTime() - 5000), now)).toBe(0);
    expect(secondsUntil(null, now)).toBe(0);
  });

  it.each([
    ["  Рестораны ", "Рестораны · 5 марта"],
    ["База 5 марта", "База 5 марта"],
    ["  ", null],
    [null, null],
    [42, null],
  ])("nameWithDate %j → %j", (name, text) => {
    expect(nameWithDate(name, now)).toBe(text);
  });
});

describe("formatIsoDate and withoutBlanks", () => {
  it.each([
    ["2024-03-05", "05.03.2024"],
    ["2024-3-5T10:00:00Z", "05.03.2024"],
    ["05.03.2024", "05.03.2024"],
    ["", "—"],
    [null, "—"],
    [20240305, "—"],
  ])("formatIsoDate %j → %j", (text, formatted) => {
    expect(formatIsoDate(text)).toBe(formatted);
  });

  it("removes every blank", () => {
    expect(withoutBlanks(` 7707 083${nbsp}893\t`)).toBe("7707083893");
    expect(withoutBlanks(null)).toBe("");
    expect(withoutBlanks(7707083893)).toBe("");
  });

  it("reads only texts as calendar days", () => {
    expect(formatCalendarDayMonth(null)).toBe("—");
    expect(formatCalendarDayMonth(20270302)).toBe("—");
    expect(readCalendarDate({ date: "2027-03-02" })).toBeNull();
  });
});
