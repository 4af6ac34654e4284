// @vitest-environment node
import { describe, expect, it } from "vitest";
import { findingValue, reliabilityLevel } from "./placeCard";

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

describe("reliability", () => {
  it.each([
    ["A", "Надёжно: ФИО совпало на сайте и в ЕГРЮЛ"],
    ["C", "Нужна проверка: ФИО нашла нейросеть на странице в интернете — проверьте перед звонком"],
    ["D", null],
    [null, null],
  ])("reliabilityLevel(%j) → %j", (code, sentence) => {
    expect(reliabilityLevel(code)?.sentence ?? null).toBe(sentence);
  });
});
