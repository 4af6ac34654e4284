import { afterEach, describe, expect, it, vi } from "vitest";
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

describe("chat links of a build with other link hosts", () => {
  afterEach(() => {
    vi.unstubAllEnvs();
    vi.resetModules();
  });

  it("accepts the configured hosts and refuses the default ones", async () => {
    vi.stubEnv("VITE_ARKVEL_TELEGRAM_LINK_HOST", "tg.example.ru");
    vi.stubEnv("VITE_ARKVEL_WHATSAPP_LINK_HOST", "chat.example.ru");
    vi.resetModules();
    const { isChatLink: check } = await import("./chatLinks");
    const cases = [
      ["https://tg.example.ru/lerva_demo", "Telegram", true],
      ["https://tg.example.ru/+79001234567", "Telegram", true],
      ["https://chat.example.ru/79001234567", "WhatsApp", true],
      ["https://t.me/lerva_demo", "Telegram", false],
      ["https://wa.me/79001234567", "WhatsApp", false],
      ["https://chat.example.ru/79001234567", "Telegram", false],
      ["https://tg.example.ru.evil.example/lerva_demo", "Telegram", false],
    ] as const;
    expect(cases.map(([link, messenger]) => [link, messenger, check(link, messenger)])).toEqual(cases);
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
