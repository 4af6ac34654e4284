import { describe, expect, it } from "vitest";
import { archiveTotal, headerBoxState, toggleAllShown, toggleSelected } from "./archiveModel";

const rows = [{ lead_id: 1 }, { lead_id: 2 }, { lead_id: 3 }];

describe("archive selection", () => {
  it("sums the four reasons, not the due count", () => {
    expect(archiveTotal({ no_answer: 3, not_target: 2, not_exists: 1, closed: 4, due: 5 })).toBe(10);
    expect(archiveTotal(undefined)).toBeNull();
  });

  it("keeps the click order", () => {
    expect(toggleSelected(toggleSelected(toggleSelected([], 3), 1), 2)).toEqual([3, 1, 2]);
    expect(toggleSelected([3, 1, 2], 1)).toEqual([3, 2]);
  });

  it.each([
    [[], false],
    [[2], "indeterminate"],
    [[3, 1, 2], true],
  ] as const)("header box for %j", (selected, state) => {
    expect(headerBoxState(rows, selected)).toBe(state);
  });

  it("selects every loaded row after the chosen ones, then clears", () => {
    expect(toggleAllShown(rows, [3])).toEqual([3, 1, 2]);
    expect(toggleAllShown(rows, [3, 1, 2])).toEqual([]);
  });

  it("chooses a client shown twice (on two loaded pages) once", () => {
    const twice = [...rows, { lead_id: 2 }];
    expect(toggleAllShown(twice, [])).toEqual([1, 2, 3]);
    expect(headerBoxState(twice, [1, 2, 3])).toBe(true);
  });
});
