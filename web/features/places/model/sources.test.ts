// @vitest-environment node
import { describe, expect, it } from "vitest";
import { at, now, iso, source } from "../__tests__/modelFixtures";
import { orderSources, sourceStatus } from "./sources";

describe("sourceStatus", () => {
  it.each([
    [source({ state: "ok", requests_today: 1840 }), ["Яндекс Карты", "success", "1\u00a0840 запросов сегодня", null]],
    [
      source({ code: "sites", state: "waiting", requests_today: 2 }),
      ["Сайты", "information", "Пауза между запросами · 2 запроса сегодня", null],
    ],
    [
      source({ state: "paused", reason: "yandex_errors", paused_until: iso(at(5, 13)) }),
      ["Яндекс Карты", "warning", "Яндекс Карты не разбираются — продолжу в 13:00", "ошибки до 13:00"],
    ],
    [
      source({ code: "llm", state: "paused", reason: "llm_credits", paused_until: iso(at(5, 13)) }),
      ["Нейросети", "error", "Кончились деньги на нейросети", "нет денег"],
    ],
    [
      source({ code: "egrul", state: "paused", reason: "egrul_captcha", paused_until: iso(at(6, 9)) }),
      ["ЕГРЮЛ", "warning", "Сайт налоговой попросил капчу — продолжу завтра в 09:00", "капча до завтра 09:00"],
    ],
    [
      source({ code: "llm", state: "paused", reason: "budget_month", paused_until: iso(at(6, 0)) }),
      ["Нейросети", "error", "Месячный бюджет на нейросети исчерпан — продолжу завтра", "бюджет исчерпан до завтра"],
    ],
    [
      source({ code: "x", label: "Свой", state: "paused", reason: "region_blocked", paused_until: iso(at(9, 0)) }),
      ["Свой", "warning", "Нет связи — продолжу 9 марта", "нет связи до 9 марта"],
    ],
    [source({ code: "x", state: "paused", reason: "odd" }), ["x", "warning", "Источник на паузе", "пауза"]],
    [source({ code: "twogis", state: "off" }), ["2ГИС", "faded", "Выключено", null]],
  ])("%j", (s, [label, tone, note, short]) => {
    const status = sourceStatus(s, now);
    expect([status.label, status.tone, status.note, status.short]).toEqual([label, tone, note, short]);
  });

  it("orders sources by the fixed list, others after in the server's order", () => {
    const codes = ["z", "llm", "egrul", "a", "yandex", "sites", "twogis"].map((code) => ({ code }));
    expect(orderSources(codes).map((s) => s.code)).toEqual(["yandex", "twogis", "sites", "egrul", "llm", "z", "a"]);
  });
});
