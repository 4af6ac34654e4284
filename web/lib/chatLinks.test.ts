import { describe, expect, it } from "vitest";
import { isChatLink } from "./chatLinks";
import { formatCalendarDayMonth, readCalendarDate } from "./format";

describe("chat links", () => {
  it.each([
    ["https://wa.me/79001234567", "WhatsApp", true],
    ["https://t.me/+79001234567", "Telegram", true],
    ["https://t.me/lerva_demo", "Telegram", true],
    ["javascript:alert(1)", "Telegram", false],
    ["http://wa.me/79001234567", "WhatsApp", false],
    ["https://wa.me/79001234567?text=hi", "WhatsApp", false],
    ["https://wa.me.evil.example/79001234567", "WhatsApp", false],
    ["https://user@t.me/lerva_demo", "Telegram", false],
    ["https://t.me/lerva_demo/extra", "Telegram", false],
    ["https://T.me/lerva_demo", "Telegram", false],
    ["https://t.me/79001234567", "WhatsApp", false],
    ["https://wa.me/7900", "WhatsApp", false],
    ["", "WhatsApp", false],
  ] as const)("%j as %s: %j", (link, messenger, allowed) => {
    expect(isChatLink(link, messenger)).toBe(allowed);
  });
});

describe("calendar dates", () => {
  it("reads the day in UTC whatever the local zone", () => {
    expect(readCalendarDate("2027-02-28")).toMatchObject({ year: 2027, month: 2, day: 28, weekday: 0 });
    expect(readCalendarDate("2027-02-29")).toBeNull();
    expect(readCalendarDate("28.02.2027")).toBeNull();
    expect(formatCalendarDayMonth("2027-03-02")).toBe("2 марта");
    expect(formatCalendarDayMonth("soon")).toBe("soon");
  });
});
