// @vitest-environment node
import { describe, expect, it } from "vitest";
import { at } from "../__tests__/modelFixtures";
import { groupBusinessTypes, targetIdempotencyKey } from "./newTarget";

describe("targets", () => {
  it("makes the same key for the same pair on the same day", () => {
    expect(targetIdempotencyKey("Moscow City", "private_school", at(5, 9))).toBe("arkvel-places-moscow-city-private-school-20260305");
    expect(targetIdempotencyKey("Moscow City", "private_school", at(5, 23))).toBe(
      targetIdempotencyKey("Moscow City", "private_school", at(5, 9)),
    );
    expect(targetIdempotencyKey("Москва", "--", at(5, 9))).toBe("arkvel-places-x-x-20260305");
    expect(targetIdempotencyKey("a".repeat(50), "b", at(5, 9))).toBe(`arkvel-places-${"a".repeat(40)}-b-20260305`);
  });

  it("groups business types by label, joining an earlier group of the same label", () => {
    const groups = groupBusinessTypes([
      { code: "a", label: "A", group: "Образование" },
      { code: "b", label: "B", group: " Медицина " },
      { code: "c", label: "C", group: "Образование" },
      { code: "d", label: "D", group: "" },
    ]);
    expect(groups.map((g) => [g.label, g.types.map((t) => t.code)])).toEqual([
      ["Образование", ["a", "c"]],
      ["Медицина", ["b"]],
      [null, ["d"]],
    ]);
  });
});
