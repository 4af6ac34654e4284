import { formatNumber, percentOf } from "../../lib/format";
import type { PlacesTarget } from "../../lib/records";
import { StatCells, type StatCell } from "../../frame/kit/StatCells";
import type { SummedCounts } from "./model/districts";
import { formatRating } from "./model/targets";

export interface TargetStatsProps {
  target: PlacesTarget;
  // The districts' sums, for the average rating.
  sum: SummedCounts;
  sumLoading: boolean;
}

// A target's numbers under its title: places found and how far the search went.
export function TargetStats({ target, sum, sumLoading }: TargetStatsProps) {
  const counts = target.counts;
  const places = counts.places;
  const meter = (value: number, tone: "information" | "warning" | "success" | "faded", tooltip?: string) => [
    { tone, value: places > 0 ? value / places : 0, tooltip },
  ];
  const anyMobile = counts.any_mobile;
  const cells: StatCell[] = [
    { key: "places", label: "Найдено", value: formatNumber(places) },
    {
      key: "site",
      label: "С сайтом",
      value: formatNumber(counts.with_site),
      sub: `${percentOf(counts.with_site, places)}%`,
      meter: meter(counts.with_site, "information"),
    },
    {
      key: "director",
      label: "Директор найден",
      value: formatNumber(counts.director_found),
      sub: `${percentOf(counts.director_found, places)}%`,
      meter: meter(counts.director_found, "warning"),
    },
    {
      key: "phone",
      label: "С телефоном",
      value: formatNumber(counts.director_phone),
      sub: `${percentOf(counts.director_phone, places)}%`,
      meter: meter(counts.director_phone, "success"),
    },
    {
      key: "mobile",
      label: "С мобильным",
      value: anyMobile === null ? "—" : formatNumber(anyMobile),
      sub: anyMobile === null ? undefined : `${percentOf(anyMobile, places)}%`,
      meter: meter(anyMobile ?? 0, "faded", "Мобильный директора или самой организации"),
    },
    { key: "rating", label: "Средний рейтинг", value: formatRating(sum.avg_rating), loading: sumLoading },
  ];
  return <StatCells cells={cells} />;
}
