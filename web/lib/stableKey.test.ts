// @vitest-environment node
import { describe, expect, it } from "vitest";
import { canonicalJson, canonicalJsonOrdered, cyrb53 } from "./stableKey";

describe("cyrb53", () => {
  it.each([
    // The published reference values, in base 36.
    ["a", (7929297801672961).toString(36)],
    ["b", (8684336938537663).toString(36)],
    ["revenge", (4051478007546757).toString(36)],
  ])("hashes %j", (text, expected) => {
    expect(cyrb53(text)).toBe(expected);
  });

  it("differs for neighbouring texts", () => {
    expect(cyrb53("1,2,3")).not.toBe(cyrb53("1,2,4"));
  });
});

describe("canonical forms", () => {
  it.each([
    [{ b: [3, 1, 2], a: null, c: undefined }, '{"a":null,"b":[1,2,3]}'],
    [{ z: { y: "x", x: ["b", "a"] } }, '{"z":{"x":["a","b"],"y":"x"}}'],
    [undefined, "null"],
  ])("launch form of %j", (value, expected) => {
    expect(canonicalJson(value)).toBe(expected);
  });

  it.each([
    [{ b: [3, 1, 2], a: null, c: undefined }, '{"b":[3,1,2]}'],
    [{ z: { y: null, x: ["b", "a"] } }, '{"z":{"x":["b","a"]}}'],
  ])("staff form of %j", (value, expected) => {
    expect(canonicalJsonOrdered(value)).toBe(expected);
  });
});
