import { describe, expect, it } from "vitest";
import {
  codeTick,
  descendantRows,
  isDescendant,
  okvedClassNames,
  okvedGroups,
  okvedSections,
  parentCode,
  searchRows,
  sectionByLetter,
  sectionTick,
  toggleCode,
  toggleSection,
  wholeCodeName,
} from "./okved";
import type { OkvedLookup } from "../../lib/records";

const item = (code: string, name = code, hasChildren = false): OkvedLookup => ({
  code,
  name,
  parent_code: parentCode(code),
  section: null,
  has_children: hasChildren,
});

describe("OKVED", () => {
  it("holds 21 sections and 88 classes, each class in one section", () => {
    expect(okvedSections.map((s) => s.letter).join("")).toBe("ABCDEFGHIJKLMNOPQRSTU");
    const classes = okvedSections.flatMap((s) => s.classes);
    expect(classes).toHaveLength(88);
    expect(new Set(classes).size).toBe(88);
    expect(classes.every((c) => okvedClassNames.has(c))).toBe(true);
    expect(sectionByLetter("C")?.classes).toHaveLength(24);
  });

  it("walks up 62.01.1 → 62.01 → 62.0 → 62", () => {
    const chain: string[] = [];
    for (let code: string | null = "62.01.1"; code !== null; code = parentCode(code)) chain.push(code);
    expect(chain).toEqual(["62.01.1", "62.01", "62.0", "62"]);
    expect([isDescendant("62.01", "62"), isDescendant("62", "62"), isDescendant("62.01", "62.1"), isDescendant("63.1", "62")]).toEqual([
      true,
      false,
      false,
      false,
    ]);
  });

  it("tags section C as one group and splits it into 23 classes when one is unticked", () => {
    const c = sectionByLetter("C");
    if (!c) throw new Error("no section C");
    const chosen = toggleSection(c, ["10.7"]);
    expect(chosen).toHaveLength(24);
    const groups = okvedGroups(chosen, new Map());
    expect(groups.map((g) => g.label)).toEqual(["C · Обрабатывающие производства"]);
    expect(groups[0]?.title).toBe("Раздел C: Обрабатывающие производства");
    const split = okvedGroups(toggleCode("15", chosen), new Map());
    expect(split).toHaveLength(23);
    expect(split[0]?.label).toBe("10 · Производство пищевых продуктов");
    expect(okvedGroups(["62.01.1"], new Map())[0]?.label).toBe("62.01.1");
    expect(toggleSection(c, chosen)).toEqual([]);
  });

  it("ticks, locks and mixes codes; a parent replaces its chosen descendants", () => {
    expect([codeTick("62.01", ["62"]), codeTick("62", ["62.01"]), codeTick("62", ["62"]), codeTick("63", ["62"])]).toEqual([
      "locked",
      "mixed",
      "ticked",
      "clear",
    ]);
    expect(toggleCode("62", ["62.01", "47"])).toEqual(["47", "62"]);
    const j = sectionByLetter("J");
    if (!j) throw new Error("no section J");
    expect([sectionTick(j, ["62.01"]), sectionTick(j, [...j.classes]), sectionTick(j, ["10"])]).toEqual(["mixed", "ticked", "clear"]);
  });

  it("offers a typed code first when no row has it", () => {
    const rows = searchRows("47.19", [], new Map());
    expect(rows[0]).toMatchObject({ code: "47.19", name: wholeCodeName, hasChildren: false });
    const known = searchRows("47.11", [item("47.11", "Торговля розничная преимущественно")], new Map());
    expect(known.filter((r) => r.code === "47.11")).toHaveLength(1);
    // Local classes stay when the server has nothing; server rows replace them.
    expect(searchRows("62", [], new Map()).map((r) => r.code)).toEqual(["62"]);
    expect(searchRows("62", [item("62", "С сервера"), item("62.01", "x")], new Map()).map((r) => [r.code, r.name, r.hasChildren])).toEqual([
      ["62", "С сервера", true],
      ["62.01", "x", false],
    ]);
  });

  it("shows a code's descendants through a search when it has no listed children", () => {
    const rows = descendantRows("62.0", [item("62.0"), item("62.01"), item("62.01.1"), item("62.02"), item("63.1")]);
    expect(rows.map((r) => [r.code, r.hasChildren])).toEqual([
      ["62.01", true],
      ["62.02", false],
    ]);
  });
});
