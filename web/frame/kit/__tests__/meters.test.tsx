import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { dottedFill, ProgressBarRoot } from "../Progress";
import { SegmentBar, segmentLayout, type Segment } from "../SegmentBar";

describe("dottedFill", () => {
  it.each([
    // percent, track width → rounded track, filled width
    [0.5, 300, 297, 9],
    [100, 300, 297, 297],
    [0, 300, 297, 0],
    [50, 300, 297, 153],
    [150, 90, 90, 90],
    [-5, 90, 90, 0],
    [Number.NaN, 90, 90, 0],
    [10, 5, 0, 0],
  ])("%s percent on %s px: track %s px, filled %s px", (percent, width, track, fill) => {
    expect(dottedFill(percent, width)).toEqual({ track, fill });
  });
});

const seg = (key: string, value: number): Segment => ({ key, label: key, value, color: "bg-success-base" });

describe("segmentLayout", () => {
  it.each([
    ["ignores negative values", [seg("a", 3), seg("b", -2)], 0, [["a", 3]], 3],
    [
      "uses the sum when the total is smaller",
      [seg("a", 3), seg("b", 5)],
      4,
      [
        ["a", 3],
        ["b", 5],
      ],
      8,
    ],
    [
      "adds the remainder of a larger total",
      [seg("a", 3)],
      10,
      [
        ["a", 3],
        ["rest", 7],
      ],
      10,
    ],
    ["is empty when nothing is positive", [seg("a", 0)], 5, [], 5],
  ] as const)("%s", (_, segments, total, pieces, whole) => {
    const layout = segmentLayout(segments, total);
    expect(layout.pieces.map((p) => [p.key, p.value])).toEqual(pieces);
    expect(layout.total).toBe(whole);
  });

  it("speaks every segment's label and value", () => {
    render(<SegmentBar segments={[seg("Найдено", 1200), seg("В работе", 3)]} />);
    expect(screen.getByRole("img").getAttribute("aria-label")).toBe("Найдено: 1\u00a0200, В работе: 3");
  });
});

describe("ProgressBarRoot", () => {
  it.each([
    [40, 100, "40"],
    [140, 100, "100"],
    [-3, 100, "0"],
    [5, 10, "5"],
  ])("holds %d of %d at %s", (value, max, now) => {
    render(<ProgressBarRoot value={value} max={max} />);
    const bar = screen.getByRole("progressbar");
    expect(bar.getAttribute("aria-valuenow")).toBe(now);
    expect(bar.getAttribute("aria-valuemax")).toBe(String(max));
  });
});
