import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { formatNumber } from "../../../lib/format";
import type { Overview } from "../../../lib/records";
import { launchPillLabel, launchPillTooltip, ProgressRing } from "../LaunchStrip";
import { launchStripItems, sidewaysWheelDistance, stripScrollTarget, type LaunchItem } from "../launchStrip";
import { navEntry } from "../nav";

const launch = (fields: Record<string, unknown>) => ({
  id: 1,
  name: "Запуск",
  dataset_name: "",
  method_code: "telegram",
  state: "running",
  done: 0,
  jobs_total: 0,
  ...fields,
});

const overview = (launches: Record<string, unknown>[], collections: Record<string, unknown>[] = []) =>
  ({ launches, collections }) as unknown as Overview;

describe("launchStripItems", () => {
  it("lists launches, then collections, in the record's order", () => {
    const items = launchStripItems(
      overview(
        [
          launch({ id: 7, dataset_name: "Стоматологии", method_code: "bothub", state: "paused", done: 30, jobs_total: 120 }),
          launch({ id: 8, name: "Без базы", state: "queued" }),
        ],
        [{ id: 3, title: "Частные школы · Москва", state: "active", done: 10, total: 40, collecting_map: true }],
      ),
    );
    expect(items).toEqual([
      expect.objectContaining({
        id: "launch-7",
        title: "Стоматологии",
        section: "bothub",
        route: "/bothub",
        progress: 25,
        state: "paused",
      }),
      expect.objectContaining({ id: "launch-8", title: "Без базы", section: "dyxless", route: "/dyxless", state: "queued" }),
      expect.objectContaining({
        id: "collect-3",
        section: "collect",
        route: "/collect/detail?id=3",
        progress: 25,
        state: "running",
        unit: "places",
        mapping: true,
      }),
    ]);
    expect(launchStripItems(undefined)).toEqual([]);
  });

  it("counts what is not a number as 0", () => {
    const [item] = launchStripItems(overview([launch({ done: "12", jobs_total: null })]));
    expect(item).toMatchObject({ done: 0, total: 0, progress: 0 });
  });
});

const item = (fields: Partial<LaunchItem>): LaunchItem => ({
  id: "launch-1",
  title: "Стоматологии",
  section: "dyxless",
  route: "/dyxless",
  done: 0,
  total: 0,
  progress: 0,
  state: "running",
  unit: "people",
  mapping: false,
  ...fields,
});

describe("launch pill texts", () => {
  it.each([
    [
      "a running launch",
      item({ done: 1234, total: 5000, progress: 24.68 }),
      "Духлес: Стоматологии, 24%",
      ["Духлес · «Стоматологии»", `${formatNumber(1234)} из ${formatNumber(5000)} · 24%`],
    ],
    [
      "an empty paused launch",
      item({ state: "paused" }),
      "Духлес: Стоматологии, 0%, на паузе",
      ["Духлес · «Стоматологии»", "На паузе · 0%"],
    ],
    [
      "a queued collection still mapping",
      item({ section: "collect", unit: "places", state: "queued", done: 5, total: 8, progress: 62.5, mapping: true }),
      "Гео сбор: Стоматологии, 62%, в очереди",
      ["Гео сбор · «Стоматологии»", "В очереди · 5 из 8 мест · 62%", "Ещё обходит карту — мест станет больше"],
    ],
  ])("%s", (_, given, label, tooltip) => {
    const section = navEntry(given.section).label;
    expect(launchPillLabel(given, section)).toBe(label);
    expect(launchPillTooltip(given, section)).toEqual(tooltip);
  });

  it("refuses a section the table does not know", () => {
    expect(() => navEntry("places")).toThrow("Нет раздела «places» в NAV");
  });
});

describe("ProgressRing", () => {
  it("covers the percentage of the circle", () => {
    render(<ProgressRing percent={25} state="running" />);
    const [, arc] = document.querySelectorAll("circle");
    const length = 2 * Math.PI * 6;
    expect(Number(arc?.getAttribute("stroke-dasharray"))).toBeCloseTo(length);
    expect(Number(arc?.getAttribute("stroke-dashoffset"))).toBeCloseTo(length * 0.75);
  });
});

describe("moving the pill row", () => {
  it.each([
    ["a vertical turn in pixels", 0, 120, 0, 120],
    ["a vertical turn in lines", 0, -3, 1, -48],
    ["a vertical turn in pages", 0, 1, 2, 600],
    ["a mostly vertical turn", 10, 40, 0, 40],
    ["a sideways turn", 50, 0, 0, null],
    ["a mostly sideways turn", 40, 10, 0, null],
    ["no turn", 0, 0, 0, null],
  ])("wheel: %s", (_, deltaX, deltaY, mode, distance) => {
    expect(sidewaysWheelDistance(deltaX, deltaY, mode, 600)).toBe(distance);
  });

  // Five pills of 150 px with 10 px between them: 0–150, 160–310, 320–470, 480–630, 640–790.
  const pills = [0, 1, 2, 3, 4].map((index) => ({ start: index * 160, end: index * 160 + 150 }));
  it.each([
    ["forward: the pill cut at the end comes whole to the start", 0, 400, 790, 1, 320 - 30],
    ["forward: a pill that only reaches into the fade counts as cut", 0, 490, 790, 1, 320 - 30],
    ["forward near the end stops at the end", 290, 400, 790, 1, 390],
    ["back: the pill cut at the start comes whole to the end", 390, 400, 790, -1, 470 - 400 + 30],
    ["back near the start stops at the start", 100, 400, 790, -1, 0],
    ["a pill wider than the strip still moves it on", 0, 100, 790, 1, 50],
    ["nothing to scroll", 0, 900, 790, 1, 0],
  ])("arrow: %s", (_, position, visible, total, direction, target) => {
    expect(stripScrollTarget(position, visible, total, direction as -1 | 1, pills, 30)).toBe(target);
  });
});
