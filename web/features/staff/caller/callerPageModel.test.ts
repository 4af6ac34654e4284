import { describe, expect, it } from "vitest";
import { dayBars, parseCallerId, releaseText, settingsBase, settingsChange } from "./callerPageModel";

describe("caller page rules", () => {
  it.each([
    ["12", 12],
    ["abc", null],
    ["0", null],
    ["1.5", null],
    ["-3", null],
    ["", null],
    [null, null],
  ])("id %j", (text, id) => {
    expect(parseCallerId(text)).toBe(id);
  });

  it.each([
    [2, 37, "В общий пул вернулись 2 базы — 37 клиентов."],
    [1, 1, "В общий пул вернулась 1 база — 1 клиент."],
    [5, 21, "В общий пул вернулись 5 баз — 21 клиент."],
    [0, 0, "Баз у сотрудника не было."],
  ])("release of %j packs", (packs, leads, text) => {
    expect(releaseText({ released_packs: packs, released_leads: leads })).toBe(text);
  });

  it("scales bars to the busiest day with a floor of 4 %", () => {
    const bars = dayBars([
      { date: "2026-03-01", calls: 200, talks: 50 },
      { date: "2026-03-02", calls: 2, talks: 0 },
      { date: "2026-03-03", calls: 0, talks: 0 },
      { date: "2026-03-04", calls: 4, talks: 9 },
    ]);
    expect(bars.map((b) => [b.height, b.talkShare])).toEqual([
      [100, 25],
      [4, 0],
      [0, 0],
      [4, 100],
    ]);
    expect([bars[0]?.day.getDate(), bars[0]?.day.getHours()]).toEqual([1, 12]);
  });

  it("sends only what changed and nothing for the stored touches", () => {
    const base = settingsBase({ name: "Вера Лорн", username: "vera_lorn", max_touches: 20 });
    expect(base).toEqual({ name: "Вера Лорн", touches: "20" });
    expect(settingsBase({ name: "@vera_lorn", username: "vera_lorn", max_touches: 20 }).name).toBe("");
    expect(settingsChange(base, "Вера  Лорн ", 20, 20)).toBeNull();
    expect(settingsChange(base, "Вера", 20, 20)).toEqual({ name: "Вера", max_touches: null });
    expect(settingsChange(base, "Вера Лорн", 25, 20)).toEqual({ name: null, max_touches: 25 });
    expect(settingsChange(base, "  ", 25, 20)).toEqual({ name: null, max_touches: 25 });
    expect(settingsChange(base, "Вера", null, 20)).toBeNull();
  });
});
