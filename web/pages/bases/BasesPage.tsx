import { Database } from "lucide-react";
import { useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { formatNumber } from "../../lib/format";
import { datasetHref } from "../../lib/links";
import { methodTotals } from "../../lib/methodTotals";
import { useOverview } from "../../lib/queries/runState";
import { jobStateLabels } from "../../lib/vocab";
import { DatasetsLoadingRows, DatasetsTable, filterDatasets, SelectCompaniesLink, useAllDatasets } from "../../features/datasets";
import { Card } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar, PageToolbarSearch } from "../../frame/kit/Page";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { StatCells } from "../../frame/kit/StatCells";

export function BasesPage() {
  const { datasets, all } = useAllDatasets();
  const overview = useOverview();
  const [search, setSearch] = useState("");
  const navigate = useNavigate();

  const shown = useMemo(() => filterDatasets(all, search), [all, search]);
  const byId = useMemo(() => new Map((overview.data?.datasets ?? []).map((d) => [d.id, d] as const)), [overview.data]);
  const totals = methodTotals(overview.data?.methods);

  // Failures stay drawn while their queries ask again.
  const [listFailure, overviewFailure] = useHeldFailures([datasets, overview]);
  const failedEmpty = Boolean(listFailure) && all.length === 0;
  const loaded = datasets.data !== undefined;
  const empty = loaded && all.length === 0;
  // Without the overview the totals are unknown: "—" once it failed, placeholders before.
  const totalsLoading = !overview.data && !overviewFailure;
  const total = (value: number) => (overview.data ? formatNumber(value) : formatNumber(null));

  const stats =
    !failedEmpty && !empty && loaded ? (
      <StatCells
        cells={[
          { key: "count", label: "Базы", value: formatNumber(all.length) },
          { key: "found", label: jobStateLabels.found.label, value: total(totals.found), loading: totalsLoading },
          { key: "review", label: jobStateLabels.review.label, value: total(totals.review), loading: totalsLoading },
          { key: "no_data", label: jobStateLabels.no_data.label, value: total(totals.noData), loading: totalsLoading },
          { key: "in_work", label: "В работе", value: total(totals.inWork), loading: totalsLoading },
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
      {!overview.data && overviewFailure && !failedEmpty ? (
        <QueryErrorNotice error={overviewFailure} onRetry={() => void overview.refetch()} retrying={overview.isFetching} />
      ) : null}
      <Card className="p-2">
        {failedEmpty ? (
          <QueryFailure
            variant="ghost"
            icon={Database}
            error={listFailure}
            fallback="Базы не загрузились"
            ownSentence={false}
            onRetry={() => void datasets.refetch()}
            busy={datasets.isFetching}
          />
        ) : !loaded ? (
          <DatasetsLoadingRows />
        ) : empty ? (
          <EmptyState variant="ghost" icon={Database} title="Баз пока нет" action={<SelectCompaniesLink filled={false} />} />
        ) : shown.length === 0 ? (
          <EmptyState variant="ghost" icon={Database} title="Ничего не нашлось" />
        ) : (
          <DatasetsTable datasets={shown} overview={byId} onOpen={(dataset) => void navigate(datasetHref(dataset.id))} />
        )}
      </Card>
    </PageContainer>
  );
}
