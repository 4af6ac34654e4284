import { describe, expect, it } from "vitest";
import { rowsToDraw } from "../VirtualRows";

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
