import { describe, expect, it } from "vitest";
import { foldForSearch, movedRow, typedWithKey } from "../listKeys";

describe("where a list key moves", () => {
  it.each([
    ["ArrowDown", 4, 5],
    ["ArrowDown", 4999, 4999],
    ["ArrowUp", 3, 2],
    ["ArrowUp", 0, 0],
    ["PageDown", 3, 14],
    ["PageDown", 4995, 4999],
    ["PageUp", 14, 3],
    ["PageUp", 5, 0],
    ["Home", 2500, 0],
    ["End", 0, 4999],
    ["Enter", 3, null],
    ["a", 3, null],
  ] as const)("%s from row %i of 5000 goes to %j", (key, at, next) => {
    expect(movedRow(key, at, 5000, 11)).toBe(next);
  });

  it("moves nowhere in an empty list and at least one row a page", () => {
    expect(movedRow("ArrowDown", 0, 0, 11)).toBeNull();
    expect(movedRow("End", 0, 0, 11)).toBeNull();
    expect(movedRow("PageDown", 0, 10, 0)).toBe(1);
  });
  it.each([
    ["ArrowDown", 3, 4],
    ["ArrowDown", 9, 9],
    ["ArrowUp", 0, 0],
    ["PageDown", 2, 7],
    ["PageUp", 2, 0],
    ["Home", 6, 0],
    ["End", 0, 9],
    ["a", 4, null],
  ])("%s from row %i of ten, five in view, goes to %s", (key, at, expected) => {
    expect(movedRow(key, at, 10, 5)).toBe(expected);
  });
  it("moves nowhere in an empty list", () => {
    expect(movedRow("ArrowDown", 0, 0, 5)).toBeNull();
  });
});

describe("a text as typing is matched against it", () => {
  it.each([
    ["  Жуков ", "жуков"],
    ["Орёл", "орел"],
    ["", ""],
  ])("%j reads as %j", (text, folded) => {
    expect(foldForSearch(text)).toBe(folded);
  });
});

describe("a key that reaches a list before its filter field does", () => {
  const press = (key: string, modifiers: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "isComposing", boolean>> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    isComposing: false,
    ...modifiers,
  });
  it.each([
    ["", press("К"), "К"],
    ["К", press("о"), "Ко"],
    ["Нижний", press(" "), "Нижний "],
    ["Ко", press("Backspace"), "К"],
    ["Ор👍🏽", press("Backspace"), "Ор"],
    ["", press("Backspace"), ""],
    ["Ко", press("ArrowDown"), null],
    ["Ко", press("Enter"), null],
    ["Ко", press("a", { ctrlKey: true }), null],
    ["Ко", press("р", { altKey: true }), null],
    ["Ко", press("р", { isComposing: true }), null],
    ["Ко", press("Dead"), null],
  ])("%j and %o give %j", (text, key, expected) => {
    expect(typedWithKey(text, key)).toBe(expected);
  });
});
