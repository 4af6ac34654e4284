import { describe, expect, it } from "vitest";
import { collapsedName, telegramHint, touchesLimit } from "./addCallerRules";

describe("add-caller rules", () => {
  it.each([
    ["https://t.me/New_Caller_77", false, "success", "Бот узнает сотрудника по @new_caller_77"],
    ["ab", false, "neutral", "Можно вставить ссылку на профиль — имя возьмём из неё"],
    ["ab", true, "error", "Не похоже на @имя: латиница, цифры и «_», от 4 до 32 знаков — или ссылка t.me/имя"],
    ["ab cd", false, "error", "Не похоже на @имя: латиница, цифры и «_», от 4 до 32 знаков — или ссылка t.me/имя"],
    ["@ab", false, "error", "Не похоже на @имя: латиница, цифры и «_», от 4 до 32 знаков — или ссылка t.me/имя"],
    ["", true, "neutral", "Можно вставить ссылку на профиль — имя возьмём из неё"],
  ])("%j (tried %j)", (text, tried, tone, hint) => {
    expect(telegramHint(text, tried)).toEqual({ tone, text: hint });
  });

  it.each([
    ["20", 20],
    ["5", 5],
    ["40", 40],
    ["4", null],
    ["41", null],
    ["20.5", null],
    ["", null],
    ["1e1", null],
  ])("touches %j", (text, value) => {
    expect(touchesLimit(text)).toBe(value);
  });

  it("collapses the name or gives null", () => {
    expect(collapsedName("  Анна \n  Ли ")).toBe("Анна Ли");
    expect(collapsedName(" \t ")).toBeNull();
  });
});
