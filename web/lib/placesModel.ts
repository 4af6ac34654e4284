// Places helpers shared by the geo collection pages and the give-pack dialog.

import { dash } from "./format";
import type { PlacesTarget } from "./records";

// Below this Yandex Maps rating a place counts as poorly rated.
export const lowRatingThreshold = 4.8;

// "Частные школы · Москва".
export function targetLabel(target: Pick<PlacesTarget, "business_type_label" | "city_name">): string {
  return `${target.business_type_label} · ${target.city_name}`;
}

// A rating with one decimal and a decimal comma: 4.8 → "4,8".
export function formatRating(rating: number | null | undefined): string {
  if (typeof rating !== "number" || !Number.isFinite(rating)) return dash;
  return rating.toFixed(1).replace(".", ",");
}
