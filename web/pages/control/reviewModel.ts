import type { InfiniteData } from "@tanstack/react-query";
import type { CursorPage, ReviewItem, ReviewSummary } from "../../lib/records";
import type { Tone } from "../../lib/vocab";

export type ReviewGroupKey =
  | "identity_conflict"
  | "mobile_identity_unconfirmed"
  | "mobile_primary_ambiguous"
  | "mobile_missing_no_birth_date"
  | "delivery_unknown"
  | "report_fetch_failed"
  | "other";

export const reviewGroupLooks: Record<ReviewGroupKey, { title: string; hint: string; tone: Tone }> = {
  identity_conflict: { title: "Данные разных людей", hint: "В ответе несколько людей — чей телефон, не понять", tone: "error" },
  mobile_identity_unconfirmed: {
    title: "Телефон не подтверждён",
    hint: "Номер есть, но не доказано, что он этого человека",
    tone: "warning",
  },
  mobile_primary_ambiguous: { title: "Несколько телефонов", hint: "Номера сохранены — не выбран основной", tone: "feature" },
  mobile_missing_no_birth_date: { title: "Нет телефона и даты рождения", hint: "Искать дальше не по чему", tone: "faded" },
  delivery_unknown: { title: "Бот не ответил", hint: "Запрос ушёл, ответ не пришёл", tone: "warning" },
  report_fetch_failed: { title: "Отчёт не скачался", hint: "Бот прислал отчёт, но скачать его не вышло", tone: "away" },
  other: { title: "Прочее", hint: "Разобрать вручную", tone: "faded" },
};

// Reasons the server words differently but that mean the bot did not answer.
const deliveryAliases = new Set(["anchor_ambiguous", "telegram_timeout", "telegram_stub_timeout"]);

export function groupKeyOf(reasonCode: string): ReviewGroupKey {
  const code = deliveryAliases.has(reasonCode) ? "delivery_unknown" : reasonCode;
  return code !== "other" && Object.hasOwn(reviewGroupLooks, code) ? (code as ReviewGroupKey) : "other";
}

export interface ReviewGroup {
  key: ReviewGroupKey;
  codes: string[];
  count: number;
  title: string;
  hint: string;
  tone: Tone;
}

// Open groups, largest first, "Прочее" always last.
export function groupReviews(groups: ReviewSummary["groups"] | null | undefined): ReviewGroup[] {
  const byKey = new Map<ReviewGroupKey, ReviewGroup>();
  for (const { reason_code: code, open_count: count } of groups ?? []) {
    if (!(count > 0)) continue;
    const key = groupKeyOf(code);
    const group = byKey.get(key) ?? { key, codes: [], count: 0, ...reviewGroupLooks[key] };
    if (!group.codes.includes(code)) group.codes.push(code);
    group.count += count;
    byKey.set(key, group);
  }
  return [...byKey.values()].sort((a, b) => {
    if (a.key === "other" || b.key === "other") return a.key === "other" ? 1 : b.key === "other" ? -1 : 0;
    return b.count - a.count;
  });
}

// The group the page opens on: the one named by the address when it is open, else the first.
export function initialGroup(groups: readonly ReviewGroup[], asked: string | null): ReviewGroupKey | null {
  return groups.find((g) => g.key === asked)?.key ?? groups[0]?.key ?? null;
}

export function closeAllText(group: Pick<ReviewGroup, "key" | "count">): string {
  const n = Math.abs(Math.trunc(group.count));
  const word = n % 10 === 1 && n % 100 !== 11 ? "закроется" : "закроются";
  const tail =
    group.key === "delivery_unknown"
      ? " Духлес от этого не продолжит — для него нажмите «Принять» в строке."
      : " Данные и задачи не меняются.";
  return `${group.count} ${word} без повторных запросов.${tail}`;
}

// The cached pages of one code without a resolved item.
export function withoutItem(
  data: InfiniteData<CursorPage<ReviewItem>, string | null> | undefined,
  id: number,
): InfiniteData<CursorPage<ReviewItem>, string | null> | undefined {
  if (!data) return data;
  return { ...data, pages: data.pages.map((page) => ({ ...page, items: page.items.filter((item) => item.id !== id) })) };
}
