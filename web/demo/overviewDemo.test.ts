// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Campaign, CursorPage, Overview, TelegramLogEntry } from "../lib/records";
import { DemoHarness } from "./demoHarness";

// What the start page and the method pages need of the demo world.

beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-03-10T09:00:00Z") });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("demo data behind the method pages", () => {
  it("draws found contacts that change from day to day", async () => {
    const overview = await new DemoHarness().get<Overview>("/overview", { tz_offset_minutes: 180 });
    const found = overview.results_by_day.map((d) => d.found);
    expect(found).toHaveLength(30);
    const steps = found.slice(1).map((value, i) => Math.abs(value - (found[i] ?? 0)));
    expect(steps.filter((step) => step >= 3).length).toBeGreaterThan(20);
    const week = (from: number) => found.slice(from, from + 7).reduce((a, b) => a + b, 0);
    expect(week(23)).not.toBe(week(16));
  });

  it("marks a launch expanded once it has started", async () => {
    const list = await new DemoHarness().get<CursorPage<Campaign>>("/campaigns", { limit: 100 });
    const expanded = Object.fromEntries(list.items.map((c) => [c.id, c.expanded]));
    expect(expanded).toMatchObject({ 5101: true, 5102: true, 5103: false, 5105: true });
    const fresh = new DemoHarness({ switches: { "demo-bothub": "fresh" } });
    const held = (await fresh.get<CursorPage<Campaign>>("/campaigns", { limit: 100 })).items.find((c) => c.id === 5102);
    expect(held).toMatchObject({ state: "queued", expanded: false });
  });

  it("writes the bot log under the telegram category, with the problem's reason", async () => {
    const logs = async (h: DemoHarness) => (await h.get<{ items: TelegramLogEntry[] }>("/telegram/runtime/logs", { limit: 200 })).items;
    const normal = await logs(new DemoHarness());
    expect(new Set(normal.map((e) => e.category))).toEqual(new Set(["telegram"]));
    const problem = await logs(new DemoHarness({ scenario: "problem", switches: { "demo-meth": "reconcile" } }));
    expect(problem.at(-1)).toMatchObject({ severity: "error", payload: { error_code: "reconcile_required", ready: false } });
  });
});
