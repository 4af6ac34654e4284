// Districts and okrugs: their order, names and summed counts.

import type { PlacesSummary, PlacesSummaryCounts } from "../../../lib/records";

export const okrugOrder = ["ЦАО", "САО", "СВАО", "ВАО", "ЮВАО", "ЮАО", "ЮЗАО", "ЗАО", "СЗАО", "ЗелАО", "НАО", "ТАО"] as const;

export function orderOkrugs<T extends { short: string }>(okrugs: readonly T[]): T[] {
  const rank = (short: string) => {
    const i = (okrugOrder as readonly string[]).indexOf(short);
    return i < 0 ? okrugOrder.length : i;
  };
  return okrugs
    .map((okrug, index) => ({ okrug, index }))
    .sort((a, b) => rank(a.okrug.short) - rank(b.okrug.short) || a.index - b.index)
    .map((entry) => entry.okrug);
}

export function districtLabel(name: string | null | undefined): string {
  const collapsed = (name ?? "").replace(/\s+/g, " ").trim();
  if (collapsed === "") return "—";
  const stripped = collapsed
    .replace(/^(район|поселение|посёлок|поселок|городской округ|муниципальный округ)\s+/iu, "")
    .replace(/\s+район$/iu, "")
    .trim();
  return stripped === "" ? collapsed : stripped;
}

const russianCollator = new Intl.Collator("ru");

export function sortDistricts<T extends { name: string }>(districts: readonly T[]): T[] {
  return [...districts].sort((a, b) => russianCollator.compare(districtLabel(a.name), districtLabel(b.name)));
}

export interface SummedCounts {
  places: number;
  with_site: number;
  director_found: number;
  director_phone: number;
  any_mobile: number | null;
  low_reply: number;
  negative_12m: number;
  closed: number;
  avg_rating: number | null;
}

// Every okrug's counts and the unassigned ones together; the rating is
// weighted by places.
export function sumCounts(summary: PlacesSummary | null | undefined): SummedCounts {
  const sum: SummedCounts = {
    places: 0,
    with_site: 0,
    director_found: 0,
    director_phone: 0,
    any_mobile: null,
    low_reply: 0,
    negative_12m: 0,
    closed: 0,
    avg_rating: null,
  };
  if (!summary) return sum;
  const entries: PlacesSummaryCounts[] = [...summary.okrugs.map((o) => o.counts), summary.unassigned].filter(Boolean);
  let weighted = 0;
  let weight = 0;
  for (const c of entries) {
    sum.places += c.places;
    sum.with_site += c.with_site;
    sum.director_found += c.director_found;
    sum.director_phone += c.director_phone;
    sum.low_reply += c.low_reply;
    sum.negative_12m += c.negative_12m;
    sum.closed += c.closed;
    if (typeof c.any_mobile === "number") sum.any_mobile = (sum.any_mobile ?? 0) + c.any_mobile;
    const rating = c.avg_rating;
    if (typeof rating === "number" && Number.isFinite(rating) && c.places >= 1) {
      weighted += rating * c.places;
      weight += c.places;
    }
  }
  sum.avg_rating = weight > 0 ? Math.round((weighted / weight) * 10) / 10 : null;
  return sum;
}

// The label of the chosen district, once the summary that holds it is there.
export function districtNameOf(summary: PlacesSummary | null | undefined, districtId: number | null): string | null {
  if (districtId === null || !summary) return null;
  for (const okrug of summary.okrugs) {
    const found = okrug.districts.find((d) => d.id === districtId);
    if (found) return districtLabel(found.name);
  }
  return null;
}
