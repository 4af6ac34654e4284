import { TrendingUp } from "lucide-react";
import { motion } from "motion/react";
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { cardLinkClass, DashboardCard, MissingDataCard, SegmentedToggle, useCardLink } from "../../frame/kit/DashboardCardKit";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { usePrefersReducedMotion } from "../../frame/kit/usePrefersReducedMotion";
import { useScrollRoot } from "../../frame/commandCenter/ScrollRootContext";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { formatNumber, formatShortDate } from "../../lib/format";
import { useOverview } from "../../lib/queries/runState";
import { enrichmentStateLabels } from "../../lib/vocab";
import {
  chartDays,
  chartScale,
  chartTooltipDate,
  drawnValue,
  monthTickPositions,
  weekBadge,
  type ChartDay,
  type ChartPeriod,
} from "./overviewRules";

const title = "Найдено контактов";
const periods = [
  { value: "week" as const, label: "Неделя" },
  { value: "month" as const, label: "Месяц" },
];

const gridOpacity = (i: number) => (i % 4 === 0 ? 0.28 : i % 2 === 0 ? 0.16 : 0.09);

export function FoundContactsChart({ className }: { className?: string }) {
  const overview = useOverview();
  const freshness = useDataFreshness(overview);
  const link = useCardLink("/bases", "Открыть базы", undefined, title);
  const [period, setPeriod] = useState<ChartPeriod>("week");
  const [hovered, setHovered] = useState<number | null>(null);
  const reduced = usePrefersReducedMotion();
  const scrollRoot = useScrollRoot();
  const area = useRef<HTMLDivElement>(null);

  // The tooltip goes as soon as the view under it moves.
  useEffect(() => {
    if (hovered === null) return;
    const close = () => setHovered(null);
    const target = scrollRoot ?? window;
    target.addEventListener("scroll", close, { capture: true, passive: true });
    window.addEventListener("resize", close);
    window.addEventListener("blur", close);
    document.documentElement.addEventListener("mouseleave", close);
    return () => {
      target.removeEventListener("scroll", close, { capture: true });
      window.removeEventListener("resize", close);
      window.removeEventListener("blur", close);
      document.documentElement.removeEventListener("mouseleave", close);
    };
  }, [hovered, scrollRoot]);

  if (!overview.data) {
    if (freshness.missing) return <MissingDataCard icon={TrendingUp} title={title} className={className} />;
    return (
      <DashboardCard icon={TrendingUp} title={title} className={className} aria-busy="true">
        <Skeleton className="h-full min-h-32 w-full" />
      </DashboardCard>
    );
  }

  const { days, previous } = chartDays(overview.data.results_by_day, period);
  const total = days.reduce((sum, d) => sum + d.found, 0);
  const badge = weekBadge(total, previous);
  const largest = Math.max(0, ...days.map((d) => d.found));
  const { step, top, half } = chartScale(largest);
  const n = Math.max(1, days.length);
  const width = n * 10;
  const y = (value: number) => 100 - (value / top) * 100;
  const drawn = days.map((d) => drawnValue(d.found, step));
  const stepPath = drawn.map((v, i) => `${i === 0 ? "M" : "L"}${i * 10} ${y(v)} L${(i + 1) * 10} ${y(v)}`).join(" ");
  const areaPath = `${stepPath} L${width} 100 L0 100 Z`;
  const chosen: ChartDay | null = hovered === null ? null : (days[hovered] ?? null);

  const changePeriod = (next: ChartPeriod) => {
    setHovered(null);
    setPeriod(next);
  };
  const hover = (event: PointerEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    const index = Math.floor(((event.clientX - box.left) / box.width) * n);
    setHovered(Math.min(n - 1, Math.max(0, index)));
  };

  return (
    <DashboardCard icon={TrendingUp} title={title} className={cn(cardLinkClass, className)} {...link}>
      <div className="flex items-center justify-between gap-2">
        <div className="flex items-baseline gap-2">
          <span className="text-title-h5 text-text-strong-950">{formatNumber(total)}</span>
          <span className="text-paragraph-sm text-text-sub-600">найдено</span>
          {badge && (
            <Tooltip content={`К прошлым 7 дням: было ${formatNumber(previous)}`}>
              <span
                data-card-link-ignore=""
                data-slot="week-badge"
                className={cn(
                  "rounded-md px-1.5 text-label-xs",
                  badge.up ? "bg-success-lighter text-success-dark" : "bg-error-lighter text-error-dark",
                )}
              >
                {badge.text}
              </span>
            </Tooltip>
          )}
        </div>
        <SegmentedToggle label="Период" value={period} options={periods} onChange={changePeriod} />
      </div>

      <div className="relative mt-3 min-h-24 flex-1" ref={area}>
        {largest === 0 ? (
          <div className="flex h-full items-center justify-center text-paragraph-sm text-text-soft-400">Пока ничего не найдено</div>
        ) : (
          <div
            data-slot="chart-plot"
            className="absolute inset-0"
            onPointerMove={hover}
            onPointerLeave={() => setHovered(null)}
            data-card-link-ignore=""
          >
            <svg viewBox={`0 0 ${width} 100`} preserveAspectRatio="none" className="size-full overflow-visible" aria-hidden="true">
              {Array.from({ length: Math.round(top / half) + 1 }, (_, i) => (
                <line
                  key={`h${i}`}
                  x1={0}
                  x2={width}
                  y1={y(i * half)}
                  y2={y(i * half)}
                  stroke="currentColor"
                  className="text-stroke-sub-300"
                  strokeOpacity={gridOpacity(i)}
                  vectorEffect="non-scaling-stroke"
                />
              ))}
              {Array.from({ length: n + 1 }, (_, i) => (
                <line
                  key={`v${i}`}
                  x1={i * 10}
                  x2={i * 10}
                  y1={0}
                  y2={100}
                  stroke="currentColor"
                  className="text-stroke-sub-300"
                  strokeOpacity={period === "week" ? 0.28 : gridOpacity(i)}
                  vectorEffect="non-scaling-stroke"
                />
              ))}
              <defs>
                <clipPath id="found-chart-reveal">
                  <motion.rect
                    key={period}
                    x={0}
                    y={-10}
                    height={120}
                    initial={{ width: reduced ? width : 0 }}
                    animate={{ width }}
                    transition={{ duration: reduced ? 0 : 0.7, ease: [0.22, 1, 0.36, 1] }}
                  />
                </clipPath>
              </defs>
              <g clipPath="url(#found-chart-reveal)">
                <path d={areaPath} className="fill-success-base" fillOpacity={0.14} />
                <path d={stepPath} className="stroke-success-base" fill="none" strokeWidth={2} vectorEffect="non-scaling-stroke" />
              </g>
              {chosen && hovered !== null && (
                <g>
                  <line
                    x1={hovered * 10 + 5}
                    x2={hovered * 10 + 5}
                    y1={0}
                    y2={100}
                    className="stroke-text-soft-400"
                    strokeDasharray="3 3"
                    vectorEffect="non-scaling-stroke"
                  />
                </g>
              )}
            </svg>
            {chosen && hovered !== null && (
              // Outside the stretched drawing, so it stays round.
              <span
                data-slot="chart-dot"
                aria-hidden="true"
                className="pointer-events-none absolute size-2 -translate-x-1/2 -translate-y-1/2 rounded-full bg-success-base ring-2 ring-bg-white-0"
                style={{ left: `${((hovered + 0.5) / n) * 100}%`, top: `${y(drawn[hovered] ?? 0)}%` }}
              />
            )}
            {chosen && hovered !== null && (
              <div
                role="tooltip"
                className="pointer-events-none absolute top-0 z-10 w-44 rounded-xl bg-bg-white-0 p-2.5 text-paragraph-xs shadow-regular-md ring-1 ring-stroke-soft-200"
                style={{ left: `${Math.min(70, ((hovered + 0.5) / n) * 100)}%` }}
              >
                <div className="text-label-xs text-text-strong-950">{chartTooltipDate(chosen.date)}</div>
                <div className="mt-1 flex justify-between">
                  <span>Найдено</span>
                  <span>{formatNumber(chosen.found)}</span>
                </div>
                <div className="mt-1 h-1 rounded-full bg-bg-soft-200">
                  <div className="h-full rounded-full bg-success-base" style={{ width: `${Math.min(100, (chosen.found / top) * 100)}%` }} />
                </div>
                {chosen.review > 0 && (
                  <div className="mt-1 flex justify-between">
                    <span>{enrichmentStateLabels.review.label}</span>
                    <span>{formatNumber(chosen.review)}</span>
                  </div>
                )}
                {chosen.noData > 0 && (
                  <div className="mt-1 flex justify-between">
                    <span>{enrichmentStateLabels.searched_no_data.label}</span>
                    <span>{formatNumber(chosen.noData)}</span>
                  </div>
                )}
              </div>
            )}
          </div>
        )}
      </div>
      <div data-slot="chart-axis" className="mt-1 flex justify-between text-label-xs text-text-soft-400">
        {period === "week"
          ? days.map((d) => (
              <span key={d.date.getTime()} className="flex flex-1 flex-col items-center">
                <span>{d.weekday}</span>
                {d.found > 0 && <span className="text-text-sub-600">{formatNumber(d.found)}</span>}
              </span>
            ))
          : monthTickPositions(days.length).map((i, k) => <span key={k}>{formatShortDate(days[i]?.date)}</span>)}
      </div>
    </DashboardCard>
  );
}
