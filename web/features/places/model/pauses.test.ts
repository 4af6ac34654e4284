// @vitest-environment node
import { describe, expect, it } from "vitest";
import { at, now, iso } from "../__tests__/modelFixtures";
import { pauseCaption, resumeWhen } from "./pauses";

describe("resumeWhen and pauseCaption", () => {
  it.each([
    [null, null],
    ["не дата", null],
    [iso(at(5, 11)), "скоро"],
    [iso(at(5, 14, 30)), "в 14:30"],
    [iso(at(6, 0)), "завтра"],
    [iso(at(6, 9)), "завтра в 09:00"],
    [iso(at(8, 9)), "8 марта"],
  ])("resumeWhen(%j) → %j", (moment, text) => {
    expect(resumeWhen(moment, now)).toBe(text);
  });

  it.each([
    [null, iso(at(5, 14)), null],
    ["llm_rate", iso(at(5, 14, 30)), "Нейросети просят подождать — продолжу в 14:30"],
    ["llm_key", iso(at(5, 14, 30)), "Нейросети не принимают ключ"],
    ["yandex_errors", iso(at(5, 11)), "Яндекс Карты не разбираются — пауза на час"],
    ["yandex_captcha", null, "Яндекс попросил капчу"],
    ["daily_quota", null, "Дневной лимит мест исчерпан — продолжу завтра"],
    ["something_new", null, "Робот на паузе"],
  ])("pauseCaption(%s, %j)", (reason, until, text) => {
    expect(pauseCaption(reason, until, now)).toBe(text);
  });
});
