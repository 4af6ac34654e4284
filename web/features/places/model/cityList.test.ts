// @vitest-environment node
import { describe, expect, it } from "vitest";
import { matchingCities, movedRow } from "./cityList";

const cities = [
  { code: "nn", name: "Нижний Новгород" },
  { code: "vn", name: "Великий Новгород" },
  { code: "nsk", name: "Новосибирск" },
  { code: "orel", name: "Орёл" },
  { code: "nov", name: "Новгород" },
];

describe("city list", () => {
  it.each([
    ["", ["nn", "vn", "nsk", "orel", "nov"]],
    ["   ", ["nn", "vn", "nsk", "orel", "nov"]],
    // Names that begin with the text come first, the rest in the server's order after them.
    ["нов", ["nsk", "nov", "nn", "vn"]],
    [" НОВГ ", ["nov", "nn", "vn"]],
    // ё and е are one letter to the typist.
    ["орел", ["orel"]],
    ["Орёл", ["orel"]],
    ["москва", []],
  ])("typing %j leaves %j", (typed, codes) => {
    expect(matchingCities(cities, typed).map((city) => city.code)).toEqual(codes);
  });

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
});
