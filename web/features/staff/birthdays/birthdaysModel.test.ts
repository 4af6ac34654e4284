import { describe, expect, it } from "vitest";
import { companyFacts, dayLabel, leapBirthdayShown, mergeCompanies, roleText, todayHeader } from "./birthdaysModel";

describe("birthday texts", () => {
  it.each([
    ["2027-02-28", "Сегодня"],
    ["2027-03-01", "Завтра"],
    ["2027-03-02", "вт 2 марта"],
    ["2025-12-19", "пт 19 декабря"],
    ["когда-то", "когда-то"],
  ])("day %j", (date, label) => {
    expect(dayLabel(date, "2027-02-28")).toBe(label);
  });

  it("writes the header from the server's day", () => {
    expect(todayHeader("2027-02-28", "Europe/Moscow")).toBe("Сегодня, 28 февраля · по Москве");
    expect(todayHeader("2027-02-28", "Asia/Yekaterinburg")).toBe("Сегодня, 28 февраля");
  });

  it.each([
    ["director, ceo", "директор, генеральный директор"],
    ["CEO, ceo", "генеральный директор"],
    ["ООО", "ООО"],
    ["Manager of sales", "manager of sales"],
    ["  Founder ,  , OWNER", "учредитель, владелец"],
    ["", null],
    [null, null],
  ])("role %j", (role, text) => {
    expect(roleText(role)).toBe(text);
  });

  it("merges a company listed twice, with both roles", () => {
    const merged = mergeCompanies([
      { organization_id: 1, name: "Альфа", inn: "7701", role: "director", revenue: null, revenue_year: null },
      { organization_id: 2, name: "Бета", inn: null, role: "owner", revenue: "500", revenue_year: 2023 },
      { organization_id: 1, name: "Альфа 2", inn: null, role: "founder", revenue: "1200000", revenue_year: 2024 },
    ]);
    expect(merged.map((c) => [c.name, c.role, c.revenue, c.revenue_year, c.entries])).toEqual([
      ["Альфа", "директор, учредитель", "1200000", 2024, 2],
      ["Бета", "владелец", "500", 2023, 1],
    ]);
  });

  it.each([
    [{ role: "director", revenue: "1200000", revenue_year: 2024 }, "директор · 1,2 млн ₽ (2024)"],
    [{ role: null, revenue: "n/a", revenue_year: 2024 }, null],
    [{ role: null, revenue: "900", revenue_year: null }, "900 ₽"],
  ])("facts %j", (company, text) => {
    expect(companyFacts(company)).toBe(text);
  });

  it("marks a 29 February birthday only on a 28 February", () => {
    expect(leapBirthdayShown("1999-02-29", "2027-02-28")).toBe(true);
    expect(leapBirthdayShown("1999-02-29", "2028-02-29")).toBe(false);
    expect(leapBirthdayShown("1999-02-28", "2027-02-28")).toBe(false);
  });
});
