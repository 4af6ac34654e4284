// @vitest-environment node
import { describe, expect, it } from "vitest";
import { matchingCities } from "./cityList";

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
});
