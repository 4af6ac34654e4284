import type { InfiniteData } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import type { CursorPage, ReviewItem } from "../../lib/records";
import { closeAllText, groupReviews, initialGroup, withoutItem } from "./reviewModel";

const g = (reason_code: string, open_count: number) => ({ reason_code, open_count, oldest_at: null, newest_at: null });

describe("review groups", () => {
  it("gathers the bot's silences into one group with both codes", () => {
    const groups = groupReviews([g("telegram_timeout", 4), g("delivery_unknown", 3), g("identity_conflict", 2)]);
    expect(groups.map((x) => [x.title, x.count, x.codes])).toEqual([
      ["Бот не ответил", 7, ["telegram_timeout", "delivery_unknown"]],
      ["Данные разных людей", 2, ["identity_conflict"]],
    ]);
  });

  it("puts unknown codes into «Прочее», last even when largest, and skips empty groups", () => {
    const groups = groupReviews([
      g("something_new", 500),
      g("mobile_primary_ambiguous", 3),
      g("other", 1),
      g("report_fetch_failed", 0),
      g("anchor_ambiguous", 9),
      g("telegram_stub_timeout", -1),
    ]);
    expect(groups.map((x) => [x.key, x.count])).toEqual([
      ["delivery_unknown", 9],
      ["mobile_primary_ambiguous", 3],
      ["other", 501],
    ]);
  });

  it.each([
    ["report_fetch_failed", "report_fetch_failed"],
    ["identity_conflict", "delivery_unknown"],
    [null, "delivery_unknown"],
  ])("address group %s opens %s", (asked, opened) => {
    const groups = groupReviews([g("telegram_timeout", 5), g("report_fetch_failed", 1)]);
    expect(initialGroup(groups, asked)).toBe(opened);
  });

  it.each([
    [
      { key: "delivery_unknown", count: 7 },
      "7 закроются без повторных запросов. Духлес от этого не продолжит — для него нажмите «Принять» в строке.",
    ],
    [{ key: "other", count: 21 }, "21 закроется без повторных запросов. Данные и задачи не меняются."],
    [{ key: "other", count: 11 }, "11 закроются без повторных запросов. Данные и задачи не меняются."],
  ] as const)("closing %j warns %s", (group, text) => {
    expect(closeAllText(group)).toBe(text);
  });

  it("removes a resolved item from every cached page", () => {
    const item = (id: number): ReviewItem => ({
      id,
      reason_code: "x",
      organization_name: "ООО «Ромашка»",
      organization_inn: null,
      method_code: "telegram",
      created_at: "",
    });
    const data: InfiniteData<CursorPage<ReviewItem>, string | null> = {
      pageParams: [null, "2"],
      pages: [
        { items: [item(1), item(2)], next_cursor: "2" },
        { items: [item(3)], next_cursor: null },
      ],
    };
    expect(withoutItem(data, 2)?.pages.map((p) => p.items.map((i) => i.id))).toEqual([[1], [3]]);
  });
});
