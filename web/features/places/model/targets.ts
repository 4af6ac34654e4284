// Targets: their names, ratings, states, map progress and funnel.

import { formatNumber, pluralRu } from "../../../lib/format";
import type { PlacesTarget, PlacesTargetCounts } from "../../../lib/records";
import type { Tone } from "../../../lib/vocab";
import { resumeWhen, soon } from "./pauses";
import { dot } from "./text";

export function targetLabel(target: Pick<PlacesTarget, "business_type_label" | "city_name">): string {
  return `${target.business_type_label}${dot}${target.city_name}`;
}

export const lowRatingThreshold = 4.8;

// "4,8"; "—" without a rating.
export function formatRating(value: number | string | null | undefined): string {
  return formatNumber(value, 1);
}

export interface StatusMark {
  label: string;
  tone: Tone;
  live: boolean;
}

export function targetStatus(target: PlacesTarget, working: boolean): StatusMark | null {
  if (target.state === "paused") return { label: "Пауза", tone: "warning", live: false };
  const places = target.counts.places;
  if (target.state === "done" || (target.collect.state === "done" && target.work_left === 0 && places > 0)) {
    return { label: "Готов", tone: "success", live: false };
  }
  if (target.collect.state === "pending" && places === 0) return { label: "В очереди", tone: "faded", live: false };
  if (working) return { label: "Идёт", tone: "success", live: true };
  return null;
}

export function collectProgress(collect: PlacesTarget["collect"], now: Date): string | null {
  if (collect.state === "done") {
    const when = resumeWhen(collect.next_at, now);
    return when !== null && when !== soon ? `Карта собрана${dot}снова ${when}` : null;
  }
  if (collect.state === "incomplete") {
    const n = collect.tiles_incomplete;
    if (n > 0) {
      return `Карта: ${formatNumber(n)} ${pluralRu(n, "участок не дочитан", "участка не дочитаны", "участков не дочитаны")}`;
    }
    return "Карта собрана не вся";
  }
  if (!(collect.tiles_total > 0)) return null;
  const total = collect.tiles_total;
  return `Карта: ${formatNumber(collect.tiles_done)} из ${formatNumber(total)} ${pluralRu(total, "участка", "участков", "участков")}`;
}

export interface FunnelBucket {
  key: "phone" | "director" | "site" | "reviews";
  label: string;
  tone: Tone;
  value: number;
}

// Each stage counts places that reached it but not the next, even when the
// server's counters are not monotone.
export function funnelBuckets(counts: Partial<PlacesTargetCounts> | null | undefined): {
  buckets: FunnelBucket[];
  rest: number;
  total: number;
} {
  const phone = Math.max(0, counts?.director_phone ?? 0);
  const director = Math.max(counts?.director_found ?? 0, phone);
  const site = Math.max(counts?.sites_done ?? 0, director);
  const reviews = Math.max(counts?.reviews_done ?? 0, site);
  const total = Math.max(counts?.places ?? 0, reviews);
  const buckets: FunnelBucket[] = [
    { key: "phone", label: "С телефоном директора", tone: "success", value: phone },
    { key: "director", label: "Директор без телефона", tone: "warning", value: director - phone },
    { key: "site", label: "Сайт прочитан", tone: "information", value: site - director },
    { key: "reviews", label: "Отзывы собраны", tone: "faded", value: reviews - site },
  ];
  return { buckets, rest: total - reviews, total };
}
