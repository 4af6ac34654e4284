import { describe, expect, it } from "vitest";
import { sampleCaller } from "../../lib/__tests__/recordSamples";
import { matchingReceivers, passReceivers } from "./receivers";

const callers = [
  sampleCaller({ id: 1, name: "Олег Петров", username: "oleg" }),
  sampleCaller({ id: 2, name: "Пётр Олегов", username: "petr_o" }),
  sampleCaller({ id: 3, name: "Вера", username: "vera", state: "blocked" }),
  sampleCaller({ id: 4, name: "", username: "semyon" }),
  sampleCaller({ id: 5, name: "Анна", username: "anna_olegovna", state: "paused" }),
];
const ids = (list: readonly { id: number }[]) => list.map((caller) => caller.id);

describe("passReceivers", () => {
  it.each([
    ["a pool pack goes to anyone not blocked", null, [1, 2, 4, 5]],
    ["a caller's pack goes to anyone else not blocked", 2, [1, 4, 5]],
  ])("%s", (_, callerId, expected) => {
    expect(ids(passReceivers(callers, { caller_id: callerId }))).toEqual(expected);
  });
});

describe("matchingReceivers", () => {
  it.each([
    ["nothing typed keeps every receiver in order", "  ", [1, 2, 3, 4, 5]],
    ["names beginning with the text come first", "олег", [1, 2]],
    ["a Telegram name holding the text matches", "oleg", [1, 5]],
    ["ё and е match each other, case aside; names beginning with it first", "ПЕТР", [2, 1]],
    ["a Telegram name matches, with or without @", "@semy", [4]],
    ["a receiver without a name is found by its handle", "semyon", [4]],
    ["nothing matching leaves nothing", "зоя", []],
  ])("%s", (_, typed, expected) => {
    expect(ids(matchingReceivers(callers, typed))).toEqual(expected);
  });
});
