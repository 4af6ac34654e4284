// A new target: its send key and the business types to choose from.

import type { BusinessType } from "../../../lib/records";
import { two } from "./text";

function slug(text: string): string {
  const cut = text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, 40);
  return cut === "" ? "x" : cut;
}

// The same pair on the same day gives the same key, so a repeated send
// cannot make a second target.
export function targetIdempotencyKey(cityCode: string, businessTypeCode: string, now: Date = new Date()): string {
  const day = `${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  return `arkvel-places-${slug(cityCode)}-${slug(businessTypeCode)}-${day}`;
}

export interface BusinessTypeGroup {
  label: string | null;
  types: BusinessType[];
}

export function groupBusinessTypes(types: readonly BusinessType[]): BusinessTypeGroup[] {
  const groups: BusinessTypeGroup[] = [];
  for (const type of types) {
    const label = type.group.trim() || null;
    const last = groups[groups.length - 1];
    const group = last && last.label === label ? last : groups.find((g) => g.label === label);
    if (group) group.types.push(type);
    else groups.push({ label, types: [type] });
  }
  return groups;
}
