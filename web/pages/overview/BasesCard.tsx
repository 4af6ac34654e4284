import { Database } from "lucide-react";
import { useLayoutEffect, useState } from "react";
import { Link } from "react-router";
import { cardLinkClass, DashboardCard, MissingDataCard, useCardLink } from "../../frame/kit/DashboardCardKit";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { MethodIcon } from "../../features/methods";
import { companiesCount, formatNumber, percentOf, pluralRu } from "../../lib/format";
import { methodTotals, totalsSegments } from "../../lib/methodTotals";
import { useDatasets } from "../../features/datasets";
import { useOverview } from "../../lib/queries/runState";
import type { OverviewDataset } from "../../lib/records";
import { basesCountText, basesRowCount, sizeText } from "./overviewRules";

const title = "Базы";

// How many rows fit, measured on the list itself once it is drawn (the card
// starts as a placeholder without one) and again whenever it or the window
// changes size.
function useRowCount(list: HTMLElement | null, rows: HTMLElement | null): number {
  const [count, setCount] = useState(2);
  useLayoutEffect(() => {
    if (!list) return;
    const measure = () => {
      const top = rows ? rows.getBoundingClientRect().top - list.getBoundingClientRect().top : 0;
      setCount(basesRowCount(window.innerWidth, list.clientHeight, top));
    };
    measure();
    window.addEventListener("resize", measure);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(list);
    return () => {
      window.removeEventListener("resize", measure);
      observer?.disconnect();
    };
  }, [list, rows]);
  return count;
}

function DatasetRow({ dataset }: { dataset: OverviewDataset }) {
  const size = dataset.member_count ?? 0;
  const working = dataset.in_work > 0;
  const lastMethod = dataset.methods.at(-1);
  const found = dataset.jobs_total > 0 ? `${percentOf(dataset.found, dataset.jobs_total)}%` : "—";
  const rowTitle = [
    dataset.name,
    companiesCount(size),
    dataset.jobs_total > 0 ? `найдено ${formatNumber(dataset.found)} из ${formatNumber(dataset.jobs_total)}` : "ещё не запускали",
    working ? "в работе" : null,
  ]
    .filter(Boolean)
    .join(" · ");
  return (
    <li>
      <Link
        to={`/bases/detail?id=${dataset.id}`}
        title={rowTitle}
        className="flex h-[42px] items-center gap-2 rounded-lg px-1 outline-none hover:bg-bg-weak-50 focus-visible:shadow-focus-primary"
      >
        <span
          className={cn(
            "flex size-7 shrink-0 items-center justify-center rounded-md ring-1 ring-inset",
            working
              ? "bg-information-lighter text-information-dark ring-information-light"
              : "bg-bg-weak-50 text-text-sub-600 ring-stroke-soft-200",
          )}
        >
          {lastMethod ? <MethodIcon code={lastMethod} /> : <Database aria-hidden="true" className="size-4" />}
        </span>
        <span className="min-w-0 flex-1 truncate text-label-sm text-text-strong-950">{dataset.name}</span>
        <span className="shrink-0 text-label-xs text-success-dark">{found}</span>
        <span className="w-16 shrink-0 text-right text-paragraph-xs text-text-sub-600">{sizeText(size)}</span>
      </Link>
    </li>
  );
}

export function BasesCard({ className }: { className?: string }) {
  const overview = useOverview();
  const datasets = useDatasets();
  const freshness = useDataFreshness(overview);
  const link = useCardLink("/bases", "Открыть базы", undefined, title);
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const [rowsBox, setRowsBox] = useState<HTMLUListElement | null>(null);
  const fit = useRowCount(list, rowsBox);

  if (!overview.data) {
    if (freshness.missing) return <MissingDataCard icon={Database} title={title} className={className} />;
    return (
      <DashboardCard icon={Database} title={title} className={className} aria-busy="true">
        <Skeleton className="h-6 w-20" />
      </DashboardCard>
    );
  }

  const all = overview.data.datasets;
  const loaded = datasets.data?.pages.reduce((sum, page) => sum + page.items.length, 0) ?? 0;
  const hasMore = datasets.hasNextPage;
  const totals = methodTotals(overview.data.methods);
  const segments = totalsSegments(totals).filter((s) => s.value > 0);
  const shown = all.slice(0, fit);
  const hidden = Math.max(loaded, all.length) - shown.length;

  return (
    <DashboardCard icon={Database} title={title} className={cn(cardLinkClass, className)} {...link}>
      <div ref={setList} data-slot="bases-list" className="flex min-h-0 flex-1 flex-col">
        <div className="flex items-center gap-2">
          <span data-slot="bases-count" className="text-title-h5 text-text-strong-950">
            {basesCountText(loaded, datasets.data !== undefined, hasMore, all.length)}
          </span>
          {totals.jobs > 0 && (
            <Tooltip content={`Найдено ${formatNumber(totals.found)} из ${formatNumber(totals.jobs)} во всех базах`}>
              <span data-card-link-ignore="" className="rounded-md bg-success-lighter px-1.5 text-label-xs text-success-dark">
                {`${percentOf(totals.found, totals.jobs)}% нашли`}
              </span>
            </Tooltip>
          )}
        </div>
        {segments.length > 0 && (
          <>
            <div className="mt-2 flex h-1.5 gap-0.5 overflow-hidden rounded-full">
              {segments.map((s) => (
                <div
                  key={s.key}
                  title={`${s.label}: ${formatNumber(s.value)}`}
                  className={cn("h-full", s.color)}
                  style={{ width: `${Math.max(2, (s.value / totals.jobs) * 100)}%` }}
                />
              ))}
            </div>
            <div className="mt-1.5 flex flex-wrap gap-x-3 text-paragraph-xs text-text-sub-600">
              {segments.map((s) => (
                <span key={s.key} className="inline-flex items-center gap-1">
                  <span className={cn("size-2 rounded-full", s.color)} />
                  {s.label}
                </span>
              ))}
            </div>
          </>
        )}
        {all.length === 0 ? (
          <div className="flex flex-1 items-center justify-center text-paragraph-sm text-text-soft-400">Баз пока нет</div>
        ) : (
          <ul ref={setRowsBox} data-slot="bases-rows" className="mt-2 flex flex-col">
            {shown.map((d) => (
              <DatasetRow key={d.id} dataset={d} />
            ))}
          </ul>
        )}
        {hidden > 0 && (
          <Link to="/bases" className="mt-auto pt-1 text-label-xs text-text-sub-600 underline-offset-2 hover:underline">
            {`Ещё ${formatNumber(hidden)}${hasMore ? "+" : ""} ${pluralRu(hidden, "база", "базы", "баз")}`}
          </Link>
        )}
      </div>
    </DashboardCard>
  );
}
