// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PlacesSummaryCounts } from "../../../lib/records";
import { districtLabel, districtNameOf, orderOkrugs, sortDistricts, sumCounts } from "./districts";
import { formatRating } from "./targets";

const counts = (places: number, rating: number | null, anyMobile?: number): PlacesSummaryCounts =>
  ({
    places,
    with_site: 1,
    director_found: 1,
    director_phone: 1,
    ...(anyMobile === undefined ? {} : { any_mobile: anyMobile }),
    avg_rating: rating,
    low_reply: 0,
    negative_12m: 0,
    closed: 0,
  }) as PlacesSummaryCounts;

describe("districts", () => {
  it("orders Moscow's okrugs whatever the server's order, unknown ones after in that order", () => {
    const shorts = ["ЗАО", "Х", "ЗелАО", "ВАО", "ТАО", "САО", "А", "ЦАО"];
    expect(orderOkrugs(shorts.map((short) => ({ short }))).map((o) => o.short)).toEqual([
      "ЦАО",
      "САО",
      "ВАО",
      "ЗАО",
      "ЗелАО",
      "ТАО",
      "Х",
      "А",
    ]);
  });

  it.each([
    ["район Хамовники", "Хамовники"],
    ["  Басманный   район ", "Басманный"],
    ["Поселение  Внуковское", "Внуковское"],
    ["муниципальный округ Арбат", "Арбат"],
    ["район", "район"],
    ["", "—"],
  ])("districtLabel(%j) → %j", (name, label) => {
    expect(districtLabel(name)).toBe(label);
  });

  it("sorts districts by their label in Russian order", () => {
    const names = ["район Хамовники", "Басманный район", "район Арбат", "Ёлкино"];
    expect(sortDistricts(names.map((name) => ({ name }))).map((d) => d.name)).toEqual([
      "район Арбат",
      "Басманный район",
      "Ёлкино",
      "район Хамовники",
    ]);
  });

  it("sums the summary with a rating weighted by places", () => {
    const summary = {
      target_id: 1,
      okrugs: [
        { name: "", short: "ЦАО", counts: counts(30, 4.9, 2), districts: [] },
        { name: "", short: "САО", counts: counts(10, 4.1), districts: [] },
        { name: "", short: "ВАО", counts: counts(0, 1), districts: [] },
      ],
      unassigned: counts(5, null, 1),
    };
    const sum = sumCounts(summary);
    expect([sum.places, sum.any_mobile, sum.avg_rating, sum.director_found]).toEqual([45, 3, 4.7, 4]);
    expect(formatRating(sum.avg_rating)).toBe("4,7");
    const none = sumCounts({ ...summary, okrugs: summary.okrugs.slice(1, 2), unassigned: counts(0, null) });
    expect(none.any_mobile).toBeNull();
    expect(sumCounts(null)).toMatchObject({ places: 0, avg_rating: null, any_mobile: null });
  });
});

describe("the chosen district", () => {
  const summary = {
    target_id: 1,
    okrugs: [
      { name: "", short: "ЦАО", counts: counts(3, null), districts: [{ id: 7, name: "район Хамовники", counts: counts(3, null) }] },
      { name: "", short: "САО", counts: counts(1, null), districts: [{ id: 8, name: "Аэропорт", counts: counts(1, null) }] },
    ],
    unassigned: counts(0, null),
  };
  it.each([
    [7, "Хамовники"],
    [8, "Аэропорт"],
    [9, null],
    [null, null],
  ])("district %j reads %j", (id, name) => {
    expect(districtNameOf(summary, id)).toBe(name);
  });

  it("has no name before the summary is there", () => {
    expect(districtNameOf(undefined, 7)).toBeNull();
  });
});
