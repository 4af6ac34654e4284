// @vitest-environment node
import { describe, expect, it } from "vitest";
import { now, place } from "../__tests__/modelFixtures";
import { handoffText, pickSelectedRows, selectionName } from "./handoff";

describe("list filter, hand-off and names", () => {
  const result = { organization_ids: [], places: 3, ready: 0, waiting_head_inn: 0, without_inn: 0, without_head_inn: 0, closed: 0 };
  it.each([
    [
      { ...result, waiting_head_inn: 3 },
      "warning",
      "Отправить в BotHub пока некого: 3 ждут ИНН директора из налоговой — робот достанет его сам, отправьте их позже тем же выбором.",
    ],
    [result, "warning", "Отправить в BotHub пока некого."],
    [
      { ...result, organization_ids: [1, 2], without_inn: 1, closed: 1 },
      "information",
      "В BotHub уходят 2 компании. Остальные: у 1 не нашёлся ИНН компании — BotHub их не найдёт; 1 закрыто.",
    ],
    [
      { ...result, organization_ids: [1], without_head_inn: 2 },
      "information",
      "В BotHub уходит 1 компания. Остальные: у 2 в выписке нет директора с личным ИНН.",
    ],
    [{ ...result, organization_ids: [1, 2, 3, 4, 5] }, "information", "В BotHub уходят 5 компаний."],
  ])("handoffText %#", (answer, tone, text) => {
    expect(handoffText(answer)).toEqual({ tone, text });
  });

  const t = { business_type_label: "Частные школы", city_name: "Москва" };
  it.each([
    ["Хамовники", 2, { tab: "all", kind: "any", lowRating: false }, "Частные школы · Москва · Хамовники · 2 места · 5 марта"],
    [
      null,
      null,
      { tab: "found", kind: "mobile", lowRating: true },
      "Частные школы · Москва · с телефоном · мобильные · рейтинг ниже 4,8 · 5 марта",
    ],
    [null, null, { tab: "missing", kind: "mobile", lowRating: false }, "Частные школы · Москва · телефон не нашли · 5 марта"],
    [null, null, { tab: "all", kind: "any", lowRating: false }, "Частные школы · Москва · 5 марта"],
  ] as const)("selectionName %#", (district, chosen, choice, name) => {
    expect(selectionName(t, district, chosen, choice, now)).toBe(name);
  });

  it("cuts the selection name to 160 characters", () => {
    expect(
      selectionName({ business_type_label: "Ш".repeat(200), city_name: "М" }, null, 1, { tab: "all", kind: "any", lowRating: false }, now),
    ).toHaveLength(160);
  });
});

describe("workbook rows", () => {
  it("picks chosen rows in shown order, then the rest in the order chosen", () => {
    const shown = [place(1), place(2), place(3)];
    const seen = new Map([4, 5, 1, 2, 3].map((id) => [id, place(id)]));
    const picked = pickSelectedRows([5, 3, 9, 1, 4], shown, seen);
    expect(picked.map((p) => p.id)).toEqual([1, 3, 5, 4]);
  });
});
