// @vitest-environment node
import { describe, expect, it } from "vitest";
import { placesFilterOf } from "./placesList";

describe("list filter, hand-off and names", () => {
  it("sends a phone kind only with the tab found", () => {
    expect(placesFilterOf(1, { districtId: 7, tab: "found", kind: "mobile", lowRating: true })).toEqual({
      target_id: 1,
      district_id: 7,
      phone: "found",
      phone_kind: "mobile",
      rating_below: 4.8,
    });
    expect(placesFilterOf(1, { districtId: null, tab: "missing", kind: "mobile", lowRating: false })).toEqual({
      target_id: 1,
      district_id: null,
      phone: "missing",
      phone_kind: null,
      rating_below: null,
    });
  });
});
