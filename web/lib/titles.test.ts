// @vitest-environment node
import { describe, expect, it } from "vitest";
import { addressWithRegion, companyDisplayName, companyTitle, personTitle, roleTitle } from "./titles";

describe("companyDisplayName", () => {
  it.each<[Parameters<typeof companyDisplayName>[0], string]>([
    ['000 "Ромашка', "ООО «Ромашка»"],
    ['000"Ромашка"', "ООО «Ромашка»"],
    ['ООО  "Ромашка"', "ООО «Ромашка»"],
    ['ПАО "Газ" ', "ПАО «Газ»"],
    ['АО"Завод "Прогресс""', "АО «Завод «Прогресс»»"],
    ['"Рога и копыта" (филиал "Север")', "«Рога и копыта» (филиал «Север»)"],
    ["ООО « Ромашка »", "ООО «Ромашка »"],
    ["ИП Иванов", "ИП Иванов"],
    ["000123 Склад", "000123 Склад"],
    ["  ", "Без названия"],
    [null, "Без названия"],
    [{ company_name: null, name_short: 'ООО "Лес"', name_full: "ООО Полное" }, "ООО «Лес»"],
    [{ name_short: " ", name_full: 'АО "Полное"' }, "АО «Полное»"],
    [{}, "Без названия"],
  ])("%j → %j", (value, title) => {
    expect(companyDisplayName(value)).toBe(title);
    expect(companyTitle(value)).toBe(title);
  });
});

describe("personTitle and roleTitle", () => {
  it.each([
    ["ИВАНОВ-ПЕТРОВ  ИВАН ИВАНОВИЧ", "Иванов-Петров Иван Иванович"],
    ["SMITH JOHN", "Smith John"],
    ["Иванов иван", "Иванов иван"],
    ["иванов", "иванов"],
    ["  ", "Без имени"],
  ])("personTitle %j → %j", (text, title) => {
    expect(personTitle(text)).toBe(title);
  });

  it.each([
    ["ГЕНЕРАЛЬНЫЙ  ДИРЕКТОР", "Генеральный директор"],
    ["Директор по развитию", "Директор по развитию"],
    ["", null],
    [null, null],
  ])("roleTitle %j → %j", (text, title) => {
    expect(roleTitle(text)).toBe(title);
  });
});

describe("fields that are not texts", () => {
  // A number or an object where the server should send a name reads as no name.
  it.each<[string, () => unknown, unknown]>([
    ["a company name that is a number", () => companyDisplayName({ company_name: 42 } as never), "Без названия"],
    ["a company given as a number", () => companyDisplayName(42 as never), "Без названия"],
    ["a person that is an object", () => personTitle({ name: "Иван" } as never), "Без имени"],
    ["a role that is a number", () => roleTitle(7 as never), null],
    ["a region and an address that are numbers", () => addressWithRegion(77 as never, 5 as never), ""],
  ])("%s", (_, run, expected) => {
    expect(run()).toBe(expected);
  });
});

describe("addressWithRegion", () => {
  it.each<[string | null, string | null, string]>([
    ["Московская область", "141400, г. Химки, ул. Ленина, 1", "Московская область · г. Химки, ул. Ленина, 1"],
    ["Московская область", "Московской обл., г. Химки", "Московской обл., г. Химки"],
    ["Москва", "123456 , г. Москва , ул. Тверская", "г. Москва, ул. Тверская"],
    ["Республика Саха (Якутия)", "г. Якутск", "Республика Саха (Якутия) · г. Якутск"],
    ["Республика Саха (Якутия)", "Саха респ., Мирный", "Саха респ., Мирный"],
    ["Ханты-Мансийский автономный округ — Югра", "ХМАО - Югра, г. Сургут", "ХМАО - Югра, г. Сургут"],
    ["Республика Татарстан", "край, республика, город", "Республика Татарстан · край, республика, город"],
    ["Орловская область", "ул. Орловская, 5", "ул. Орловская, 5"],
    ["—", "  г. Тула,  ул. Мира ", "г. Тула, ул. Мира"],
    ["Тульская область", "", "Тульская область"],
    [null, null, ""],
    ["Тульская область", "300000,", "Тульская область"],
  ])("%j + %j → %j", (region, address, text) => {
    expect(addressWithRegion(region, address)).toBe(text);
  });
});
