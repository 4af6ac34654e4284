// @vitest-environment node
import { describe, expect, it } from "vitest";
import { findingValue } from "./placeCard";

describe("place card", () => {
  it.each([
    ["legal_name", 'ООО "Мерориум"', "ООО «Мерориум»"],
    ["legal_name", '000 "Ромашка', "ООО «Ромашка»"],
    ["legal_name", "АНО «Школа»", "АНО «Школа»"],
    ["legal_name", "  ", "  "],
    ["fio", 'Иванов "Иван"', 'Иванов "Иван"'],
    ["phone", "+7 495 111-22-33", "+7 495 111-22-33"],
  ])("findingValue(%s, %j) → %j", (field, value, shown) => {
    expect(findingValue(field, value)).toBe(shown);
  });
});
