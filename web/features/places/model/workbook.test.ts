// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PlaceRow } from "../../../lib/records";
import { at, place } from "../__tests__/modelFixtures";
import { localWorkbookName, workbookRow } from "./workbook";

const director = (over: Partial<NonNullable<PlaceRow["director"]>>) =>
  ({
    fio: null,
    post: null,
    phone: null,
    phone_kind: null,
    phone_shared: false,
    email: null,
    reliability: null,
    ...over,
  }) as PlaceRow["director"];
describe("workbook rows", () => {
  it.each([
    ["only a name", place(1, { rating: 0 }), ["Место 1", null, null, null, null, null, null]],
    [
      "a named director with a mobile",
      place(2, {
        rating: 4.75,
        director: director({ fio: "Иванова Анна", phone: " +7 900 1 ", phone_kind: "mobile", email: " a@b.example " }),
        call_reason: " повод ",
      }),
      ["Место 2", 4.75, "Иванова Анна", "+7 900 1", "Мобильный директора", "a@b.example", "повод"],
    ],
    [
      "a named director without a kind",
      place(3, { rating: "4.1", director: director({ fio: "Петров", phone: "+7 495 1" }) }),
      ["Место 3", 4.1, "Петров", "+7 495 1", "Городской, общий", null, null],
    ],
    [
      "a named director without a phone, the place's mobile from its site",
      place(4, { director: director({ fio: "Петров" }), org_mobile: "+7 900 2", org_mobile_source: "site" }),
      ["Место 4", null, "Петров", "+7 900 2", "Мобильный организации · с сайта", null, null],
    ],
    [
      "a director without a name but with a phone",
      place(5, { director: director({ phone: "+7 900 3", email: "x@y" }), org_mobile: "+7 900 4" }),
      ["Место 5", null, null, null, null, null, null],
    ],
    [
      "no director, the place's mobile of an unknown source",
      place(6, { org_mobile: "+7 900 5", org_mobile_source: "2gis" }),
      ["Место 6", null, null, "+7 900 5", "Мобильный организации", null, null],
    ],
  ])("%s", (_, p, row) => {
    expect(workbookRow(p)).toEqual(row);
  });

  it("names the file after the target, the count and the day", () => {
    expect(localWorkbookName({ business_type_label: "Частные школы", city_name: "Москва" }, 2, at(5, 9))).toBe(
      "Гео сбор — Частные школы — Москва — 2 места — 05.03.2026.xlsx",
    );
    expect(localWorkbookName({ business_type_label: "А", city_name: "Б" }, 1, at(5, 9))).toContain("— 1 место —");
  });
});
