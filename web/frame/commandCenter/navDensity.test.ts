import { describe, expect, it } from "vitest";
import { nextNavDensity, roomy, type NavDensity } from "./navDensity";

describe("nextNavDensity", () => {
  const cases: [string, NavDensity, number, number, NavDensity][] = [
    ["roomy that fits stays roomy and remembers its width", roomy, 1100, 932, { dense: false, roomyWidth: 932 }],
    ["roomy that overflows turns dense", { dense: false, roomyWidth: 932 }, 875, 932, { dense: true, roomyWidth: 932 }],
    ["dense in a room between the two widths stays dense", { dense: true, roomyWidth: 932 }, 900, 844, { dense: true, roomyWidth: 932 }],
    [
      "dense turns roomy once the room holds the roomy width",
      { dense: true, roomyWidth: 932 },
      932,
      844,
      { dense: false, roomyWidth: 932 },
    ],
    [
      "a badge that appears while roomy and no longer fits turns dense",
      { dense: false, roomyWidth: 900 },
      910,
      930,
      { dense: true, roomyWidth: 930 },
    ],
  ];
  it.each(cases)("%s", (_, current, room, content, expected) => {
    expect(nextNavDensity(current, room, content)).toEqual(expected);
  });

  it("settles: a roomy width the room cannot hold leads back to dense, and no further", () => {
    // Remembered width went stale (a badge grew while dense): one turn to roomy, then dense with the true width.
    let state: NavDensity = { dense: true, roomyWidth: 900 };
    state = nextNavDensity(state, 905, 840);
    expect(state.dense).toBe(false);
    state = nextNavDensity(state, 905, 930);
    expect(state).toEqual({ dense: true, roomyWidth: 930 });
    expect(nextNavDensity(state, 905, 844)).toBe(state);
  });
});
