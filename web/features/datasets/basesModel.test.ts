import { describe, expect, it } from "vitest";
import { datasetBadge, filterDatasets, noJobsText } from "./basesModel";
import type { OverviewDataset } from "../../lib/records";

describe("datasets list", () => {
  const list = [{ name: "Стоматологии Москвы" }, { name: "IT-компании Казани" }, { name: "Рестораны Санкт-Петербурга" }];

  it.each([
    ["", 3],
    ["  СТОМАТОЛОГИИ  ", 1],
    ["казани", 1],
    ["ы", 2],
    ["нет такой", 0],
  ])("search %j keeps %i", (search, count) => {
    expect(filterDatasets(list, search)).toHaveLength(count);
  });

  it.each([
    ["building", 5, "building"],
    ["failed", 0, "failed"],
    ["ready", 3, "working"],
    ["ready", 0, null],
  ] as const)("state %s with %i in work: badge %s", (state, inWork, badge) => {
    expect(datasetBadge(state, inWork)).toBe(badge);
  });

  it("tells a dataset never launched from one the overview does not know", () => {
    expect(noJobsText({ id: 1 } as OverviewDataset)).toBe("Не запускали");
    expect(noJobsText(undefined)).toBe("—");
  });
});
