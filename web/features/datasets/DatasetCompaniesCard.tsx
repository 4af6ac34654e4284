import { useInfiniteQuery } from "@tanstack/react-query";
import { useCallback, useMemo, useState } from "react";
import { formatNumber } from "../../lib/format";
import { refreshMs } from "../../lib/queries/keys";
import type { Dataset, EnrichmentState, Organization } from "../../lib/records";
import { enrichmentStateLabels, resultStateOrder } from "../../lib/vocab";
import { Card, CardHeader } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../frame/kit/SegmentedControl";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { registryQuery, useCompanyDrawer } from "../register";
import { DatasetCompaniesGrid } from "./DatasetCompaniesGrid";

type StateFilter = EnrichmentState | "all";

// The dataset's companies by result, asked again while its launches work.
export function DatasetCompaniesCard({ dataset, working }: { dataset: Dataset; working: boolean }) {
  const [filter, setFilter] = useState<StateFilter>("all");
  const query = useMemo(() => ({ dataset_id: dataset.id, enrichment_state: filter === "all" ? null : [filter] }), [dataset.id, filter]);
  const companies = useInfiniteQuery({
    ...registryQuery(query),
    refetchInterval: working ? refreshMs.datasetCompaniesWorking : false,
    refetchIntervalInBackground: false,
  });
  const list = useMemo(() => companies.data?.pages.flatMap((p) => p.items) ?? [], [companies.data]);
  // A failure stays drawn while the list is asked again.
  const [failure] = useHeldFailures([companies]);
  const drawer = useCompanyDrawer();
  const open = useCallback(
    (company: Organization | undefined) => {
      if (company) drawer.open(company.id);
    },
    [drawer],
  );

  const total = dataset.member_count;
  const shownText = `Показано ${formatNumber(list.length)}` + (filter === "all" && total !== null ? ` из ${formatNumber(total)}` : "");

  return (
    <Card className="flex flex-col gap-3">
      <CardHeader className="h-auto flex-wrap gap-3">
        <h2 className="text-label-md text-text-strong-950">Компании</h2>
      </CardHeader>
      <SegmentedControlRoot value={filter} onValueChange={(value) => setFilter(value as StateFilter)}>
        <SegmentedControlList aria-label="Результат">
          <SegmentedControlTrigger value="all">Все</SegmentedControlTrigger>
          {resultStateOrder.map((state) => (
            <SegmentedControlTrigger key={state} value={state}>
              <StatusDot tone={enrichmentStateLabels[state].tone} size={6} />
              {enrichmentStateLabels[state].label}
            </SegmentedControlTrigger>
          ))}
        </SegmentedControlList>
      </SegmentedControlRoot>
      {list.length === 0 && failure ? (
        <QueryFailure
          variant="ghost"
          size="sm"
          error={failure}
          fallback="Состав базы не загрузился"
          ownSentence={false}
          onRetry={() => void companies.refetch()}
          busy={companies.isFetching}
        />
      ) : companies.data === undefined ? (
        <div aria-busy="true" className="flex flex-col gap-1">
          {Array.from({ length: 8 }, (_, i) => (
            <Skeleton key={i} delay={i * 50} className="h-12 w-full" />
          ))}
        </div>
      ) : list.length === 0 ? (
        <EmptyState variant="ghost" size="sm" title={filter === "all" ? "В базе пусто" : "Таких компаний нет"} />
      ) : (
        // Each filter gets a grid of its own: its scroll offset and cursor start afresh.
        <DatasetCompaniesGrid key={filter} list={list} onOpen={open} />
      )}
      {list.length > 0 && (
        <ShowMoreFooter more={companies.hasNextPage} loading={companies.isFetchingNextPage} onMore={() => void companies.fetchNextPage()}>
          <span>{shownText}</span>
        </ShowMoreFooter>
      )}
    </Card>
  );
}
