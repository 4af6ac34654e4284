import { describe, expect, it } from "vitest";
import { rowIndexOf, rowsToDraw } from "../VirtualRows";

const range = { startIndex: 40, endIndex: 49, overscan: 2, count: 5000 };

describe("rows drawn for a long list", () => {
  it.each([
    ["nothing focused", null, [38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51]],
    ["the focused row inside the window", 45, [38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51]],
    ["the focused row at the window's end, its next row beyond", 51, [38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52]],
    ["the focused row at the window's start, its row before beyond", 38, [37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51]],
    ["the focused row scrolled away above", 3, [2, 3, 4, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51]],
    ["the focused row scrolled away below", 4000, [38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 3999, 4000, 4001]],
    ["the list's first row", 0, [0, 1, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51]],
    ["the list's last row", 4999, [38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 4998, 4999]],
    ["a focused row the list no longer has", 5000, [38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51]],
  ] as const)("%s", (_, focused, drawn) => {
    expect(rowsToDraw(range, focused)).toEqual(drawn);
  });
});

// Ids 0…4999, the focused row being id 1000 at index 1000; then what a refresh answers instead.
const ids = Array.from({ length: 5000 }, (_, i) => i);
const focusedId = 1000;

describe("the focused row after a refresh moved the rows around it", () => {
  it.each([
    ["the list as it was", ids, 1000],
    ["120 rows taken away above it", ids.filter((id) => id < 500 || id >= 620), 880],
    ["120 rows added above it", [...ids.slice(0, 10), ...Array.from({ length: 120 }, (_, i) => 9000 + i), ...ids.slice(10)], 1120],
    ["rows taken away below it", ids.slice(0, 1200), 1000],
    ["rows added below it", [...ids, 9000, 9001], 1000],
    ["every other row above it gone", ids.filter((id) => id >= 1000 || id % 2 === 0), 500],
    ["the row itself gone", ids.filter((id) => id !== focusedId), null],
  ] as const)("%s", (_, after, index) => {
    const at = rowIndexOf(focusedId, after.length, (i) => after[i] ?? -1);
    expect(at).toBe(index);
    // The window stays where the box was scrolled; the focused row and its neighbours are drawn
    // wherever it went.
    const drawn = rowsToDraw({ ...range, count: after.length }, at);
    if (index === null) expect(drawn.filter((row) => row > 51)).toEqual([]);
    else expect(drawn).toEqual(expect.arrayContaining([index - 1, index, index + 1]));
  });
});
