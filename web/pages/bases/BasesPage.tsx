import { ArrowRight, Database, Plus, RotateCw } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { Link, useNavigate } from "react-router";
import { formatNumber, formatShortDate } from "../../lib/format";
import { datasetHref } from "../../lib/links";
import { failureTitle } from "../../lib/apiError";
import { datasetTotals, methodTotals, totalsSegments } from "../../lib/methodTotals";
import { useDatasets } from "../../lib/queries/datasets";
import { useOverview } from "../../lib/queries/runState";
import type { Dataset, OverviewDataset } from "../../lib/records";
import { jobStateLabels } from "../../lib/vocab";
import { MethodIcon } from "../../features/methods";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { IconTile } from "../../frame/kit/IconTile";
import { PageContainer, PageStatsCard, PageToolbar, PageToolbarSearch } from "../../frame/kit/Page";
import { SegmentBar } from "../../frame/kit/SegmentBar";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatCells } from "../../frame/kit/StatCells";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { cn } from "../../frame/kit/utils";
import { datasetBadge, filterDatasets, noJobsText } from "./basesModel";

function SelectCompaniesLink({ filled = true }: { filled?: boolean }) {
  return (
    <ButtonRoot asChild size="small" mode={filled ? "filled" : "stroke"}>
      <Link to="/registry">
        <ButtonIcon as={Plus} />
        Выбрать компании
      </Link>
    </ButtonRoot>
  );
}

export function BasesPage() {
  const datasets = useDatasets();
  const overview = useOverview();
  const [search, setSearch] = useState("");
  const navigate = useNavigate();

  // Every page loads unasked, so search and totals see every dataset.
  const { hasNextPage, isFetchingNextPage, fetchNextPage, isError } = datasets;
  useEffect(() => {
    if (hasNextPage && !isFetchingNextPage && !isError) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, isError, fetchNextPage]);

  const all = useMemo(() => datasets.data?.pages.flatMap((p) => p.items) ?? [], [datasets.data]);
  const shown = useMemo(() => filterDatasets(all, search), [all, search]);
  const byId = useMemo(() => new Map((overview.data?.datasets ?? []).map((d) => [d.id, d] as const)), [overview.data]);
  const totals = methodTotals(overview.data?.methods);

  const failedEmpty = datasets.isError && all.length === 0;
  const loaded = datasets.data !== undefined;
  const empty = loaded && all.length === 0;

  const stats =
    !failedEmpty && !empty && loaded ? (
      <StatCells
        cells={[
          { key: "count", label: "Базы", value: formatNumber(all.length) },
          { key: "found", label: jobStateLabels.found.label, value: formatNumber(totals.found), loading: !overview.data },
          { key: "review", label: jobStateLabels.review.label, value: formatNumber(totals.review), loading: !overview.data },
          { key: "no_data", label: jobStateLabels.no_data.label, value: formatNumber(totals.noData), loading: !overview.data },
          { key: "in_work", label: "В работе", value: formatNumber(totals.inWork), loading: !overview.data },
        ]}
      />
    ) : null;

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            title="Базы"
            search={<PageToolbarSearch value={search} onValueChange={setSearch} placeholder="Найти базу" label="Найти базу" />}
            action={<SelectCompaniesLink />}
          />
        }
        stats={stats}
      />
      {datasets.isError && all.length > 0 && (
        <QueryErrorNotice error={datasets.error} onRetry={() => void datasets.refetch()} retrying={datasets.isFetching} />
      )}
      <Card className="p-2">
        {!loaded && !datasets.isError ? (
          <LoadingRows />
        ) : failedEmpty ? (
          <EmptyState
            variant="ghost"
            icon={Database}
            title={failureTitle(datasets.error, "Базы не загрузились", { ownSentence: false })}
            action={
              <ButtonRoot
                size="small"
                mode="stroke"
                variant="neutral"
                onClick={() => void datasets.refetch()}
                disabled={datasets.isFetching}
              >
                <ButtonIcon as={RotateCw} />
                Повторить
              </ButtonRoot>
            }
          />
        ) : empty ? (
          <EmptyState variant="ghost" icon={Database} title="Баз пока нет" action={<SelectCompaniesLink filled={false} />} />
        ) : shown.length === 0 ? (
          <EmptyState variant="ghost" icon={Database} title="Ничего не нашлось" />
        ) : (
          <Table aria-label="Базы">
            <TableHeader>
              <tr>
                <TableHead>База</TableHead>
                <TableHead className="text-right">Компаний</TableHead>
                <TableHead className="w-[38%]">Результат</TableHead>
                <TableHead>Создана</TableHead>
                <TableHead>
                  <span className="sr-only">Открыть</span>
                </TableHead>
              </tr>
            </TableHeader>
            <TableBody>
              {shown.map((dataset) => (
                <DatasetRow
                  key={dataset.id}
                  dataset={dataset}
                  entry={byId.get(dataset.id)}
                  onOpen={() => void navigate(datasetHref(dataset.id))}
                />
              ))}
            </TableBody>
          </Table>
        )}
      </Card>
    </PageContainer>
  );
}

function LoadingRows() {
  return (
    <div aria-busy="true" className="flex flex-col gap-2 p-2">
      {Array.from({ length: 6 }, (_, i) => (
        <Skeleton key={i} delay={i * 60} className="h-12 w-full" />
      ))}
    </div>
  );
}

function DatasetRow({ dataset, entry, onOpen }: { dataset: Dataset; entry: OverviewDataset | undefined; onOpen: () => void }) {
  const inWork = entry?.in_work ?? 0;
  const badge = datasetBadge(dataset.state, inWork);
  const lastMethod = entry?.methods[entry.methods.length - 1];
  const totals = entry ? datasetTotals(entry) : null;
  return (
    <TableRow className="cursor-pointer" onClick={onOpen}>
      <TableCell>
        <div className="flex min-w-0 items-center gap-3">
          <IconTile size={32} tone={dataset.state === "ready" && inWork > 0 ? "information" : "neutral"}>
            {lastMethod ? <MethodIcon code={lastMethod} /> : <Database className="size-4" aria-hidden="true" />}
          </IconTile>
          <Link
            to={datasetHref(dataset.id)}
            onClick={(e) => e.stopPropagation()}
            className="min-w-0 truncate text-label-sm text-text-strong-950 hover:underline"
          >
            {dataset.name}
          </Link>
          {badge === "building" && <StatusBadge tone="information" label="Собирается" live />}
          {badge === "failed" && <StatusBadge tone="error" label="Не собралась" />}
          {badge === "working" && <StatusBadge tone="information" label="В работе" live />}
        </div>
      </TableCell>
      <TableCell className="text-right tabular-nums">{formatNumber(dataset.member_count)}</TableCell>
      <TableCell>
        {totals && totals.jobs > 0 ? (
          <div className="flex items-center gap-3">
            <SegmentBar segments={totalsSegments(totals)} total={totals.jobs} className="flex-1" />
            <span title="Найдено" className={cn("tabular-nums", totals.found > 0 ? "text-success-base" : "text-text-soft-400")}>
              {formatNumber(totals.found)}
            </span>
          </div>
        ) : (
          <span className="text-text-soft-400">{noJobsText(entry)}</span>
        )}
      </TableCell>
      <TableCell className="whitespace-nowrap text-text-sub-600">{formatShortDate(dataset.created_at)}</TableCell>
      <TableCell className="w-8">
        <ArrowRight aria-hidden="true" className="size-4 text-text-soft-400" />
      </TableCell>
    </TableRow>
  );
}
