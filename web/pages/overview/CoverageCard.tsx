import { PieChart } from "lucide-react";
import { animate } from "motion/react";
import { useEffect, useRef, useState } from "react";
import { cardLinkClass, DashboardCard, InfoHint, MissingDataCard, SegmentedToggle, useCardLink } from "../../frame/kit/DashboardCardKit";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { usePrefersReducedMotion } from "../../frame/kit/usePrefersReducedMotion";
import { DottedProgress } from "../../frame/kit/Progress";
import { Skeleton } from "../../frame/kit/Skeleton";
import { cn } from "../../frame/kit/utils";
import { formatNumber, percentOf } from "../../lib/format";
import { useOverview } from "../../lib/queries/runState";
import { enrichmentStateLabels, jobStateLabels } from "../../lib/vocab";
import { countUpMs, coverageCount, coverageModes, type CoverageMode } from "./overviewRules";

const title = "Покрытие";
const modes = (Object.keys(coverageModes) as CoverageMode[]).map((value) => ({ value, label: coverageModes[value].label }));
const meterColour: Record<CoverageMode, string> = {
  mobile: enrichmentStateLabels.found.solid,
  email: enrichmentStateLabels.email_only.solid,
  checked: jobStateLabels.queued.solid,
};

// Counts from the figure shown before: slowly the first time there is a figure,
// briskly after. Nothing counts while there is no figure to show; a count
// stopped before its first step (a remount) does not use up the first time.
function useCountUp(value: number | null, reduced: boolean): number {
  const [shown, setShown] = useState(0);
  const from = useRef(0);
  const counted = useRef(false);
  useEffect(() => {
    if (value === null) return;
    const duration = countUpMs(!counted.current, reduced);
    if (duration === 0) {
      counted.current = true;
      from.current = value;
      setShown(value);
      return;
    }
    const run = animate(from.current, value, {
      duration: duration / 1000,
      onUpdate: (n) => {
        counted.current = true;
        from.current = n;
        setShown(Math.round(n));
      },
    });
    return () => run.stop();
  }, [value, reduced]);
  return shown;
}

export function CoverageCard({ className }: { className?: string }) {
  const overview = useOverview();
  const freshness = useDataFreshness(overview);
  const link = useCardLink("/registry?state=found", "Компании с телефоном в реестре", undefined, title);
  const [mode, setMode] = useState<CoverageMode>("mobile");
  const reduced = usePrefersReducedMotion();
  const coverage = overview.data?.coverage;
  const companies = coverage?.companies ?? 0;
  const count = coverage ? coverageCount(coverage, mode) : 0;
  const percent = percentOf(count, companies);
  const shown = useCountUp(companies > 0 ? percent : null, reduced);

  if (!coverage) {
    if (freshness.missing) return <MissingDataCard icon={PieChart} title={title} className={className} />;
    return (
      <DashboardCard icon={PieChart} title={title} className={className} aria-busy="true">
        <Skeleton className="h-10 w-24" />
      </DashboardCard>
    );
  }

  return (
    <DashboardCard icon={PieChart} title={title} className={cn(cardLinkClass, className)} {...link}>
      {companies === 0 ? (
        <div className="flex flex-1 items-center justify-center text-paragraph-sm text-text-soft-400">Пока нечего считать</div>
      ) : (
        <>
          <div className="flex items-center justify-between gap-2">
            <SegmentedToggle label="Что считать" value={mode} options={modes} onChange={setMode} />
            <InfoHint
              label="Как считается процент"
              content={`${coverageModes[mode].lead}${formatNumber(count)} из ${formatNumber(companies)}`}
            />
          </div>
          <div className="mt-2 flex items-baseline gap-2">
            <span data-slot="coverage-figure" className="text-title-h5 text-text-strong-950 tabular-nums">{`${shown}%`}</span>
            <span className="text-paragraph-sm text-text-sub-600">{coverageModes[mode].suffix}</span>
          </div>
          <DottedProgress value={percent} className="mt-2 h-5" fillClassName={meterColour[mode]} />
        </>
      )}
    </DashboardCard>
  );
}
