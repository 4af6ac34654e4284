import { describe, expect, it } from "vitest";
import { formatRating, lowRatingThreshold, targetLabel } from "./placesModel";

describe("placesModel", () => {
  it.each([
    [lowRatingThreshold, "4,8"],
    [4.75, "4,8"],
    [5, "5,0"],
    [null, "—"],
    [Number.NaN, "—"],
  ])("rating %j reads %j", (rating, text) => {
    expect(formatRating(rating)).toBe(text);
  });

  it("joins the business type and the city by the dot", () => {
    expect(targetLabel({ business_type_label: "Частные школы", city_name: "Москва" })).toBe("Частные школы · Москва");
  });
});
