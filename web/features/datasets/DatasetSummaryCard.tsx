import { companiesCount, formatNumber, percentOf } from "../../lib/format";
import { methodTotals, totalsSegments } from "../../lib/methodTotals";
import type { Dataset } from "../../lib/records";
import { BadgeRoot } from "../../frame/kit/Badge";
import { Card } from "../../frame/kit/Card";
import { SegmentBar, SegmentLegend } from "../../frame/kit/SegmentBar";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { cn } from "../../frame/kit/utils";
import { MethodsFailure } from "./DatasetMethodsCard";
import { loadView, type MethodsLoad } from "./methodsLoad";

// A size the server did not give is "—", not a count of nothing.
export const memberCountText = (count: number | null) => (count === null ? `${formatNumber(null)} компаний` : companiesCount(count));

export function DatasetSummaryCard({ dataset, methods, className }: { dataset: Dataset; methods: MethodsLoad; className?: string }) {
  const view = loadView(methods.rows, methods.failure);
  const totals = methodTotals(methods.rows ?? []);
  const segments = totalsSegments(totals).filter((s) => s.value > 0);
  return (
    <Card className={cn("flex flex-col gap-4", className)} data-card="summary">
      <div className="flex flex-wrap items-center gap-3">
        <span className="text-title-h5 text-text-strong-950">{memberCountText(dataset.member_count)}</span>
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
      {view === "loading" ? (
        <Skeleton className="h-8 w-full" />
      ) : view === "failed" ? (
        <MethodsFailure methods={methods} />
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
