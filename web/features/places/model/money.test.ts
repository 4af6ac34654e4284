// @vitest-environment node
import { describe, expect, it } from "vitest";
import { formatUsd, spendPercent } from "./money";

describe("money", () => {
  it.each([
    [0.0345, "$0,0345"],
    [0.05, "$0,05"],
    [12.5, "$12,50"],
    [5, "$5"],
    [2, "$2"],
    [-3, "\u2212$3"],
    ["1.24", "$1,24"],
    [1234.5, "$1\u00a0234,50"],
    [null, "—"],
    ["", "—"],
    [Number.NaN, "—"],
  ])("formatUsd(%j) → %s", (amount, text) => {
    expect(formatUsd(amount)).toBe(text);
  });

  it.each([
    ["1", "2", 50],
    [3, 2, 100],
    [-1, 2, 0],
    [1, 0, 0],
    ["x", "2", 0],
  ])("spendPercent(%j, %j) → %d", (spent, limit, percent) => {
    expect(spendPercent(spent, limit)).toBe(percent);
  });
});
