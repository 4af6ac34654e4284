import { describe, expect, it } from "vitest";
import { memberCountText } from "./DatasetSummaryCard";
import { cursorMove, parseDatasetId } from "./detailModel";
import { loadView } from "./methodsLoad";

describe("dataset page", () => {
  it.each([
    ["301", 301],
    ["abc", null],
    ["0", null],
    ["-3", null],
    ["3.5", null],
    ["007", null],
    [" 12", null],
    ["99999999999999999999", null],
    [null, null],
  ])("id %j reads %j", (param, id) => {
    expect(parseDatasetId(param)).toBe(id);
  });

  it.each([
    [{ key: "ArrowDown" }, 5, 100, { kind: "move", to: 6 }],
    [{ key: "ArrowDown" }, 99, 100, { kind: "move", to: 99 }],
    [{ key: "ArrowDown" }, -1, 100, { kind: "move", to: 0 }],
    [{ key: "ArrowUp" }, 0, 100, { kind: "move", to: 0 }],
    [{ key: "PageDown" }, 95, 100, { kind: "move", to: 99 }],
    [{ key: "PageUp" }, 15, 100, { kind: "move", to: 5 }],
    [{ key: "Home" }, 40, 100, { kind: "move", to: 0 }],
    [{ key: "End" }, 4, 200, { kind: "move", to: 199 }],
    [{ key: "Enter" }, 7, 100, { kind: "open", at: 7 }],
    [{ key: " " }, 7, 100, { kind: "open", at: 7 }],
    [{ key: "Enter" }, -1, 100, null],
    [{ key: "ArrowDown", ctrlKey: true }, 5, 100, null],
    [{ key: "End", metaKey: true }, 5, 100, null],
    [{ key: " ", altKey: true }, 5, 100, null],
    [{ key: "ArrowDown" }, 0, 0, null],
    [{ key: "a" }, 3, 100, null],
  ])("%j at %i of %i: %j", (event, cursor, count, move) => {
    expect(cursorMove(event, cursor, count)).toEqual(move);
  });
});

describe("what a card of the dataset's methods draws", () => {
  it.each<[string, unknown, unknown, ReturnType<typeof loadView>]>([
    ["rows", [], null, "rows"],
    ["rows kept through a later failure", [], new Error("503"), "rows"],
    ["a failure without rows", undefined, new Error("503"), "failed"],
    ["nothing yet", undefined, null, "loading"],
  ])("%s", (_, rows, failure, view) => {
    expect(loadView(rows, failure)).toBe(view);
  });

  it.each([
    [null, "— компаний"],
    [0, "0 компаний"],
    [21, "21 компания"],
  ])("size %j reads %j", (count, text) => {
    expect(memberCountText(count)).toBe(text);
  });
});
