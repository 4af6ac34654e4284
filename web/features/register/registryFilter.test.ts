import { describe, expect, it } from "vitest";
import { okvedGroups } from "./okved";
import {
  addressSearch,
  applyForm,
  barMode,
  defaultFilter,
  filterTags,
  formOf,
  narrows,
  parseDate,
  startFilter,
  suggestedName,
  toQuery,
  typedDate,
  withoutGroups,
  type BarInput,
} from "./registryFilter";

const regionName = (code: string) => (code === "77" ? "Москва" : code === "50" ? "Московская область" : code);

describe("register filter", () => {
  it("sends no one-letter search and does not narrow with it or with states alone", () => {
    const oneLetter = { ...defaultFilter, q: " к ", states: ["found" as const] };
    expect(toQuery(oneLetter)).toEqual({ enrichment_state: ["found"] });
    expect(narrows(oneLetter)).toBe(false);
    expect(toQuery({ ...defaultFilter, q: " кафе " })).toEqual({ q: "кафе" });
    expect(narrows({ ...defaultFilter, q: "кафе" })).toBe(true);
  });

  it("turns the form into bounds: swapped, whole staff, millions, real dates", () => {
    const form = {
      ...formOf(defaultFilter),
      employeesMin: "1 00",
      employeesMax: "10",
      revenueMin: "1,5",
      revenueMax: "-3",
      registeredFrom: "31.02.2020",
      registeredTo: "29.02.2024",
    };
    const filter = applyForm(defaultFilter, form);
    expect(toQuery(filter)).toEqual({ employees_min: 10, employees_max: 100, revenue_min: 1500000, registered_to: "2024-02-29" });
    expect(applyForm(defaultFilter, { ...form, registeredFrom: "01.03.2024", registeredTo: "01.01.2024" })).toMatchObject({
      registeredFrom: "2024-01-01",
      registeredTo: "2024-03-01",
    });
    expect(formOf(filter).revenueMin).toBe("1,5");
    expect([parseDate("29.02.2023"), parseDate("1.2.2020"), typedDate("311220249")]).toEqual([null, null, "31.12.2024"]);
  });

  it("starts from the address when it names states or a search, else from the stored filter", () => {
    const stored = JSON.stringify({ ...defaultFilter, region: ["77", 5], states: ["pending", "found", "bogus"], okvedMode: "x" });
    expect(startFilter("?state=found,review&fixture=demo", stored)).toMatchObject({ region: [], states: ["found", "review"] });
    expect(startFilter("?state=bogus", stored)).toMatchObject({ region: [], states: [] });
    expect(startFilter("?q=%20", stored)).toMatchObject({ region: ["77"], states: ["found", "pending"], okvedMode: "main" });
    expect(startFilter("", "{not json")).toEqual(defaultFilter);
  });

  const kept = JSON.stringify({ q: "кафе", states: ["review", "found"], region: ["77"], okvedMode: "any", hasMobile: true });
  it.each([
    ["a bare address", "", { q: "кафе", states: ["found", "review"], region: ["77"], okvedMode: "any", hasMobile: true }],
    ["other parameters only", "?fixture=demo&method=bothub", { q: "кафе", states: ["found", "review"], region: ["77"] }],
    ["a blank search", "?q=%20%20", { q: "кафе", states: ["found", "review"], region: ["77"] }],
    ["an empty state list, present", "?state=", { q: "кафе", states: [], region: ["77"] }],
    ["a state list", "?state=pending", { q: "", states: ["pending"], region: [], okvedMode: "main", hasMobile: false }],
    ["a state list of unknown states", "?state=paused", { q: "", states: [], region: [] }],
    ["a search", "?q=%20Тену%20", { q: "Тену", states: [], region: [], hasMobile: false }],
    ["both", "?state=found&q=Тену", { q: "Тену", states: ["found"], region: [] }],
  ])("with %s starts from %o", (_, search, expected) => {
    expect(startFilter(search, kept)).toMatchObject(expected);
  });

  it("writes the states with plain commas and keeps other parameters", () => {
    expect(addressSearch("?fixture=demo&state=found", ["found", "review", "searched_no_data"], "")).toBe(
      "?fixture=demo&state=found,review,searched_no_data",
    );
    expect(addressSearch("?state=found&q=old", [], " Тену ")).toBe("?q=%D0%A2%D0%B5%D0%BD%D1%83");
    expect(addressSearch("?q=x", [], "")).toBe("");
  });

  it("labels tags and names a launch", () => {
    const filter = {
      ...defaultFilter,
      q: "кафе",
      okved: ["56", "62.01"],
      region: ["77", "50"],
      employeesMin: 10,
      revenueMaxMln: 1.5,
      hasMobile: true,
      states: ["found" as const],
      entity: "individual_entrepreneur" as const,
      registeredFrom: "2020-01-02",
      registeredTo: "2021-03-04",
    };
    const groups = okvedGroups(filter.okved, new Map([["62.01", "Разработка ПО"]]));
    expect(filterTags(filter, groups, regionName).map((t) => t.label)).toEqual([
      "56 · Деятельность по предоставлению продуктов питания и напитков",
      "62.01 · Разработка ПО",
      "Москва",
      "Московская область",
      "ИП",
      "Сотрудники от 10",
      "Выручка до 1,5 млн ₽",
      "Регистрация 02.01.2020 – 04.03.2021",
    ]);
    const now = new Date(2026, 2, 5);
    expect(suggestedName(filter, groups, regionName, now)).toBe("«кафе» · 56 +1 · Москва +1 · 5 марта");
    expect(suggestedName(defaultFilter, [], regionName, now)).toBeUndefined();
  });

  const bar = (over: Partial<BarInput>): BarInput => ({
    chosen: 0,
    whole: false,
    loaded: 100,
    allLoadedChosen: false,
    total: 500,
    countState: "ready",
    narrows: true,
    justLaunched: false,
    queryHasFields: true,
    listSettled: true,
    ...over,
  });

  it.each([
    ["only states chosen", bar({ narrows: false }), { kind: "result", narrowEnough: false }],
    ["60000 found", bar({ total: 60000 }), { kind: "result", narrowEnough: false }],
    ["a narrow filter", bar({}), { kind: "result", narrowEnough: true, canAct: true }],
    ["counting", bar({ total: null, countState: "loading" }), { kind: "result", canAct: false }],
    ["a failed count", bar({ total: null, countState: "failed" }), { kind: "result", canAct: true }],
    [
      "all loaded of 60000 chosen",
      bar({ chosen: 100, allLoadedChosen: true, total: 60000 }),
      { kind: "selection", ofTotal: 60000, offerAll: null },
    ],
    ["all loaded of 500 chosen", bar({ chosen: 100, allLoadedChosen: true }), { kind: "selection", ofTotal: 500, offerAll: 500 }],
    ["just launched", bar({ justLaunched: true }), { kind: "none" }],
    ["whole", bar({ chosen: 100, whole: true }), { kind: "whole", total: 500 }],
  ])("bar: %s", (_, input, expected) => {
    expect(barMode(input)).toMatchObject(expected);
  });

  it("resetting the groups keeps the search, activities, regions and chips", () => {
    const kept = { q: "стомат", okved: ["86.23"], okvedMode: "any" as const, region: ["77"], states: ["found" as const] };
    const full = {
      ...defaultFilter,
      ...kept,
      employeesMin: 5,
      employeesMax: 50,
      revenueMinMln: 1,
      revenueMaxMln: 9,
      hasMobile: true,
      hasEmail: true,
      registeredFrom: "2020-01-01",
      registeredTo: "2021-01-01",
      entity: "legal_entity" as const,
    };
    expect(withoutGroups(full)).toEqual({ ...defaultFilter, ...kept });
  });
});
