import { describe, expect, it } from "vitest";
import {
  addAll,
  clear,
  click,
  commandOf,
  emptySelection,
  move,
  pageRows,
  resolveWhole,
  toggleLoaded,
  triState,
  type RegistrySelection,
} from "./selection";

// Rows 1…10 carry the ids 101…110.
const ids = Array.from({ length: 10 }, (_, i) => 101 + i);
const rows = (selection: RegistrySelection) => [...selection.selected].map((id) => id - 100).sort((a, b) => a - b);
const plain = { extend: false, toggle: false };
const shift = { extend: true, toggle: false };

describe("register selection", () => {
  it("click 3, Shift-click 7, Shift-click 5 keeps rows 3 to 7 with the anchor on 3", () => {
    let s = click(emptySelection, ids, 103, plain);
    s = click(s, ids, 107, shift);
    expect(rows(s)).toEqual([3, 4, 5, 6, 7]);
    s = click(s, ids, 105, shift);
    expect(rows(s)).toEqual([3, 4, 5, 6, 7]);
    expect([s.anchor, s.focus]).toEqual([103, 105]);
  });

  it("Ctrl+Shift-click on a chosen row removes only that row; Ctrl-click toggles", () => {
    let s = click(click(emptySelection, ids, 102, plain), ids, 105, shift);
    s = click(s, ids, 104, { extend: true, toggle: true });
    expect(rows(s)).toEqual([2, 3, 5]);
    s = click(s, ids, 109, { extend: false, toggle: true });
    expect(rows(s)).toEqual([2, 3, 5, 9]);
    expect(rows(click(s, ids, 999, shift))).toEqual([899]);
  });

  it.each([
    ["from row 5, Shift+Down ×3 then Shift+Up ×2", 105, [1, 1, 1, -1, -1], [5, 6]],
    ["without a cursor, Shift+Down", null, [1], [1]],
    ["without a cursor, Shift+Down ×4 then Shift+Up ×2", null, [1, 1, 1, 1, -1, -1], [1, 2]],
    ["from row 5 up past the anchor", 105, [-1, -1, 1], [4, 5]],
    ["from row 9, a page down stops at the end", 109, [5], [9, 10]],
  ])("%s", (_, start, steps, expected) => {
    let s: RegistrySelection = start === null ? emptySelection : { selected: new Set(), anchor: start, focus: start };
    for (const step of steps) s = move(s, ids, step, true);
    expect(rows(s)).toEqual(expected);
  });

  it("moves only the cursor without Shift, to row 1 first", () => {
    expect(move(emptySelection, ids, 1, false)).toMatchObject({ focus: 101, anchor: null });
    expect(move({ selected: new Set(), anchor: null, focus: 101 }, ids, -10, false).focus).toBe(101);
    expect(move(emptySelection, [], 1, true)).toBe(emptySelection);
  });

  it("in whole mode a click first chooses every loaded row, then applies", () => {
    const mark = new Set([101, 102]);
    const whole: RegistrySelection = { selected: mark, anchor: 102, focus: null };
    const widened = resolveWhole(whole, mark, ids);
    expect(rows(widened)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10]);
    expect(rows(click(widened, ids, 104, { extend: false, toggle: true }))).toEqual([1, 2, 3, 5, 6, 7, 8, 9, 10]);
    // A copy of the set is not the marked set.
    expect(resolveWhole({ ...whole, selected: new Set(mark) }, mark, ids).selected.size).toBe(2);
  });

  it("adds, clears and flips all loaded rows with their tri-state", () => {
    expect(triState(ids, new Set())).toBe("none");
    expect(triState(ids, new Set([101]))).toBe("some");
    const all = addAll(emptySelection, ids);
    expect([triState(ids, all.selected), all.anchor]).toEqual(["all", 110]);
    expect(toggleLoaded(all, ids)).toMatchObject({ anchor: null });
    expect(rows(toggleLoaded({ selected: new Set([101]), anchor: 101, focus: null }, ids))).toHaveLength(10);
    expect(clear(emptySelection)).toBe(emptySelection);
    expect(clear(all).selected.size).toBe(0);
  });

  it("pages by the visible rows, 10 when not measured", () => {
    expect([pageRows(null, 60, 8), pageRows(900, 60, 8), pageRows(20, 60, 8)]).toEqual([10, 16, 1]);
  });

  it.each([
    [{ key: "a", code: "KeyA", shift: false, alt: false, command: true }, "add-all"],
    [{ key: "ф", code: "", shift: false, alt: false, command: true }, "add-all"],
    [{ key: "A", code: "KeyA", shift: true, alt: false, command: true }, "clear"],
    [{ key: "c", code: "KeyC", shift: false, alt: false, command: true }, null],
    [{ key: "ArrowDown", code: "ArrowDown", shift: false, alt: true, command: false }, null],
    [{ key: "Escape", code: "Escape", shift: false, alt: false, command: false }, "clear"],
    [{ key: " ", code: "Space", shift: true, alt: false, command: false }, null],
    [{ key: "Enter", code: "Enter", shift: false, alt: false, command: false }, "open-cursor"],
  ])("reads %o as %s", (keys, kind) => {
    expect(commandOf(keys)?.kind ?? null).toBe(kind);
  });
});
