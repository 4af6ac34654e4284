import { companiesCount, formatNumber, percentOf } from "../../lib/format";
import { methodTotals, totalsSegments } from "../../lib/methodTotals";
import type { Dataset, DatasetMethodRow } from "../../lib/records";
import { BadgeRoot } from "../../frame/kit/Badge";
import { Card } from "../../frame/kit/Card";
import { SegmentBar, SegmentLegend } from "../../frame/kit/SegmentBar";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { cn } from "../../frame/kit/utils";

export function DatasetSummaryCard({
  dataset,
  rows,
  loading,
  className,
}: {
  dataset: Dataset;
  rows: DatasetMethodRow[];
  loading: boolean;
  className?: string;
}) {
  const totals = methodTotals(rows);
  const segments = totalsSegments(totals).filter((s) => s.value > 0);
  return (
    <Card className={cn("flex flex-col gap-4", className)}>
      <div className="flex flex-wrap items-center gap-3">
        <span className="text-title-h5 text-text-strong-950">{companiesCount(dataset.member_count ?? 0)}</span>
        {dataset.state === "building" ? (
          <StatusBadge tone="information" label="Собирается" live />
        ) : totals.inWork > 0 ? (
          <StatusBadge tone="information" label={`В работе · ${formatNumber(totals.inWork)}`} live />
        ) : totals.jobs > 0 ? (
          <BadgeRoot variant="light" color="green" size="medium">
            {percentOf(totals.found, totals.jobs)}% нашли
          </BadgeRoot>
        ) : null}
      </div>
      {loading ? (
        <Skeleton className="h-8 w-full" />
      ) : totals.jobs > 0 ? (
        <div className="flex flex-col gap-3">
          <SegmentBar segments={totalsSegments(totals)} total={totals.jobs} tooltip />
          <SegmentLegend segments={segments} />
        </div>
      ) : (
        <p className="text-paragraph-sm text-text-sub-600">Ещё не запускали</p>
      )}
    </Card>
  );
}
