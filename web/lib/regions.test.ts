// @vitest-environment node
import { describe, expect, it } from "vitest";
import { regionLabel, regionList, regionMatches, regionName, regionNames } from "./regions";

describe("the region table", () => {
  it("holds every code from 01 to 95 and 99", () => {
    const codes = [...Array.from({ length: 95 }, (_, i) => String(i + 1).padStart(2, "0")), "99"];
    expect([...regionNames.keys()]).toEqual(codes);
    expect(regionNames.get("14")).toBe("Республика Саха (Якутия)");
    expect(regionNames.get("86")).toBe("Ханты-Мансийский автономный округ — Югра");
    expect(regionNames.get("99")).toBe("Байконур");
  });
});

describe("regionName", () => {
  it.each<[string | null, string | null | undefined, string]>([
    ["77", "г. Москва", "г. Москва"],
    ["77", "77", "Москва"],
    ["77", "0077", "Москва"],
    ["77", "  ", "Москва"],
    ["77", undefined, "Москва"],
    ["98", "98", "98"],
    ["98", null, "98"],
    ["98", " 123 ", "123"],
    [null, " Крым ", "Крым"],
    [null, null, "—"],
  ])("%j, %j → %j", (code, serverName, name) => {
    expect(regionName(code, serverName)).toBe(name);
  });

  it("labels a record or nothing", () => {
    expect(regionLabel({ code: "50", name: "50" })).toBe("Московская область");
    expect(regionLabel(null)).toBe("—");
  });
});

describe("regionList", () => {
  it("takes the server's codes once each, names them and sorts by name", () => {
    expect(
      regionList([
        { code: "78", name: null },
        { code: "77", name: "77" },
        { code: "", name: "x" },
        { code: "78", name: "Питер" },
        { code: "01", name: "Адыгея" },
      ]),
    ).toEqual([
      { code: "01", name: "Адыгея" },
      { code: "77", name: "Москва" },
      { code: "78", name: "Санкт-Петербург" },
    ]);
  });

  it("falls back to the whole table", () => {
    const all = regionList([]);
    expect(all).toHaveLength(96);
    expect(all[0]).toEqual({ code: "80", name: "Агинский Бурятский округ" });
    expect(regionList(undefined)).toEqual(all);
  });

  it.each([
    ["", true],
    ["  ", true],
    ["7", true],
    ["77", true],
    ["78", false],
    ["моск", true],
    ["МОСКВА", true],
    ["орёл", false],
  ])("matches %j: %s", (query, matches) => {
    expect(regionMatches({ code: "77", name: "Москва" }, query)).toBe(matches);
  });

  it("reads ё as е on both sides", () => {
    expect(regionMatches({ code: "57", name: "Орёловская" }, "ОРЕЛ")).toBe(true);
  });
});
