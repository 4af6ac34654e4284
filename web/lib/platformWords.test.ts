// @vitest-environment node
import { describe, expect, it } from "vitest";
import { displayPath } from "./platformWords";

describe("displayPath", () => {
  it.each([
    ["/home/anna/Downloads/База.csv", "~/Downloads/База.csv"],
    ["/home/anna", "~"],
    ["/root/Загрузки/x.xlsx", "~/Загрузки/x.xlsx"],
    ["/homes/anna/x.csv", "/homes/anna/x.csv"],
    ["/rootless/x.csv", "/rootless/x.csv"],
    ["/mnt/data/x.csv", "/mnt/data/x.csv"],
  ])("%s → %s", (path, shown) => {
    expect(displayPath(path)).toBe(shown);
  });
});
