// @vitest-environment node
import { describe, expect, it } from "vitest";
import { drawnRows, placesFilterOf, showMore } from "./placesList";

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

describe("rows drawn a page at a time", () => {
  // loaded rows, pages loaded, pages shown → rows drawn; then "Показать ещё" → pages shown, whether the server is asked
  it.each([
    ["a first page of 50", 50, 1, 1, 50, 2, true],
    ["a short last page", 12, 1, 1, 12, 2, true],
    ["three pages loaded before the list opened", 150, 3, 1, 150, 4, true],
    ["a first page of 3,000 rows", 3000, 1, 1, 50, 2, false],
    ["that page, shown three times over", 3000, 1, 3, 150, 4, false],
    ["its last rows", 3000, 1, 60, 3000, 61, true],
    ["nothing loaded", 0, 0, 1, 0, 2, true],
  ])("%s", (_, loaded, pagesLoaded, pagesShown, drawn, nextShown, fetch) => {
    expect(drawnRows(loaded, pagesLoaded, pagesShown, 50)).toBe(drawn);
    expect(showMore(loaded, pagesLoaded, pagesShown, 50)).toEqual({ pagesShown: nextShown, fetch });
  });
});
