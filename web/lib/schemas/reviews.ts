import type { ReviewItem, ReviewSummary } from "../records";
import { count, cursorPage, looseCount, methodCode, rec, type Schema, text, textOrNull, listOf } from "./base";

// The review queue.

export const reviewSummary: Schema<ReviewSummary> = rec({
  groups: listOf(rec({ reason_code: text, open_count: count, oldest_at: textOrNull, newest_at: textOrNull }), {
    distinctBy: "reason_code",
  }),
  open_items: looseCount,
  open_jobs: count,
});

export const reviewPage = cursorPage<ReviewItem>(
  rec({
    id: count,
    reason_code: text,
    organization_name: text,
    organization_inn: textOrNull,
    method_code: methodCode,
    created_at: text,
  }),
);
