import { ListChecks } from "lucide-react";
import { Link } from "react-router";
import { cardLinkClass, DashboardCard, InfoHint, MissingDataCard, useCardLink } from "../../frame/kit/DashboardCardKit";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { companiesCount, formatNumber } from "../../lib/format";
import { useOverview } from "../../lib/queries/runState";
import { enrichmentStateLabels } from "../../lib/vocab";
import { resultLink, resultShares } from "./overviewRules";

const title = "Итоги";

export function ResultsCard({ className }: { className?: string }) {
  const overview = useOverview();
  const freshness = useDataFreshness(overview);
  const link = useCardLink("/registry", "Открыть реестр", undefined, title);
  const coverage = overview.data?.coverage;
  if (!coverage) {
    if (freshness.missing) return <MissingDataCard icon={ListChecks} title={title} className={className} />;
    return (
      <DashboardCard icon={ListChecks} title={title} className={className} aria-busy="true">
        <Skeleton className="h-6 w-full" />
      </DashboardCard>
    );
  }
  const shares = resultShares(coverage.states);
  const legend = shares.slice(0, 3);
  const folded = shares.slice(3);

  return (
    <DashboardCard icon={ListChecks} title={title} className={cn(cardLinkClass, className)} {...link}>
      <div className="flex items-center justify-between gap-2">
        <span className="text-label-md text-text-strong-950">{companiesCount(coverage.companies)}</span>
        <InfoHint label="Кого считают в итогах" content="Итог по всем, кого искали" />
      </div>
      {shares.length === 0 ? (
        <div className="flex flex-1 items-center justify-center text-paragraph-sm text-text-soft-400">Ещё никого не искали</div>
      ) : (
        <>
          <div className="mt-2 flex h-2.5 gap-0.5 overflow-hidden rounded-full">
            {shares.map((s) => (
              <Tooltip
                key={s.state}
                content={`${enrichmentStateLabels[s.state].title}: ${formatNumber(s.count)} (${Math.round(s.share)}%)`}
              >
                <Link
                  to={resultLink(s.state)}
                  aria-label={`${enrichmentStateLabels[s.state].title}: ${formatNumber(s.count)}`}
                  className={cn("h-full outline-none focus-visible:shadow-focus-primary", enrichmentStateLabels[s.state].solid)}
                  style={{ width: `${s.width}%` }}
                />
              </Tooltip>
            ))}
          </div>
          <div className="mt-2 flex flex-wrap items-center gap-x-3 gap-y-1 text-paragraph-xs text-text-sub-600">
            {legend.map((s) => (
              <span key={s.state} className="inline-flex items-center gap-1">
                <span className={cn("size-2 rounded-full", enrichmentStateLabels[s.state].solid)} />
                {enrichmentStateLabels[s.state].label}
              </span>
            ))}
            {folded.length > 0 && (
              <Tooltip content={folded.map((s) => `${enrichmentStateLabels[s.state].label}: ${formatNumber(s.count)}`).join(", ")}>
                <span data-card-link-ignore="" className="text-label-xs">{`+${folded.length}`}</span>
              </Tooltip>
            )}
          </div>
        </>
      )}
    </DashboardCard>
  );
}
