// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BirthdayCalendar } from "../lib/records";
import { DemoHarness } from "./demoHarness";

// Each test file builds the 12480 sample companies afresh; a busy machine needs the time.
afterEach(() => {
  vi.useRealTimers();
});

const calendar = (h: DemoHarness, days?: number) => h.get<BirthdayCalendar>("/birthdays/calendar", days === undefined ? {} : { days });

describe("birthdays calendar", () => {
  it("counts days in Moscow: 21:29 UTC is already the next day there", async () => {
    vi.useFakeTimers({ now: new Date("2026-03-10T20:59:00Z") });
    const h = new DemoHarness();
    expect((await calendar(h)).today).toBe("2026-03-10");
    await vi.advanceTimersByTimeAsync(30 * 60000);
    const next = await calendar(h);
    expect(next.today).toBe("2026-03-11");
    expect(next.timezone).toBe("Europe/Moscow");
  });

  it.each([
    [undefined, 7],
    [0, 1],
    [3, 3],
    [99, 31],
  ])("days=%s gives %i days in a row", async (days, count) => {
    vi.useFakeTimers({ now: new Date("2026-12-30T10:00:00Z") });
    const answer = await calendar(new DemoHarness(), days);
    expect(answer.days).toHaveLength(count);
    expect(answer.days.map((d) => d.date).slice(0, 3)).toEqual(["2026-12-30", "2026-12-31", "2027-01-01"].slice(0, count));
  });

  it("dates each birthday on its day in the year of the age, 1900 without an age, sorted by name", async () => {
    vi.useFakeTimers({ now: new Date("2026-12-30T10:00:00Z") });
    const answer = await calendar(new DemoHarness(), 31);
    const people = answer.days.flatMap((day) => day.items.map((p) => ({ day: day.date, p })));
    expect(people.length).toBeGreaterThan(10);
    for (const { day, p } of people) {
      expect(p.birth_date.slice(5)).toBe(day.slice(5));
      expect(Number(p.birth_date.slice(0, 4))).toBe(p.age === null ? 1900 : Number(day.slice(0, 4)) - p.age);
    }
    const collator = new Intl.Collator("ru", { sensitivity: "accent" });
    for (const day of answer.days) {
      const names = day.items.map((p) => p.full_name);
      expect(names).toEqual([...names].sort((a, b) => collator.compare(a, b)));
      expect(day.items.every((p) => p.companies.length <= 5 && p.companies_total >= p.companies.length)).toBe(true);
    }
    expect(answer.total_today).toBe(answer.days[0]?.items.length);
  });

  it("leaves the first four days empty in the empty scenario, every day under none", async () => {
    vi.useFakeTimers({ now: new Date("2026-12-30T10:00:00Z") });
    const empty = await calendar(new DemoHarness({ scenario: "empty" }), 14);
    expect(empty.days.map((d) => d.items.length > 0).slice(0, 5)).toEqual([false, false, false, false, true]);
    const none = await calendar(new DemoHarness({ switches: { "demo-birthdays": "none" } }), 14);
    expect(none.days.every((d) => d.items.length === 0)).toBe(true);
  });

  it("sets today to 28 February 2027 under leap and lists the 29 February birthday that day", async () => {
    vi.useFakeTimers({ now: new Date("2026-12-30T10:00:00Z") });
    const answer = await calendar(new DemoHarness({ switches: { "demo-birthdays": "leap" } }));
    expect(answer.today).toBe("2027-02-28");
    expect(answer.days.map((d) => d.date).slice(0, 2)).toEqual(["2027-02-28", "2027-03-01"]);
    const leapling = answer.days[0]?.items.find((p) => p.birth_date.endsWith("-02-29"));
    expect(leapling).toMatchObject({ birth_date: "2000-02-29", age: 27 });
  });

  it("never answers under hang", async () => {
    vi.useFakeTimers();
    const h = new DemoHarness({ switches: { "demo-birthdays": "hang" } });
    expect(await h.stillPending(h.request("GET", "/birthdays/calendar"), 60000)).toBe(true);
  });
});
