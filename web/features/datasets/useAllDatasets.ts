import { useEffect, useMemo } from "react";
import { useDatasets } from "./queries";

// Every page of the list loads unasked, so search and totals see every dataset.
export function useAllDatasets() {
  const datasets = useDatasets();
  const { hasNextPage, isFetchingNextPage, fetchNextPage, isError } = datasets;
  useEffect(() => {
    if (hasNextPage && !isFetchingNextPage && !isError) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, isError, fetchNextPage]);
  const all = useMemo(() => datasets.data?.pages.flatMap((p) => p.items) ?? [], [datasets.data]);
  return { datasets, all };
}
