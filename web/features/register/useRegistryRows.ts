import { useCallback, useMemo, useState } from "react";
import { useKnownFailure } from "../../frame/kit/QueryFailure";
import { queryKeys } from "../../lib/queries/keys";
import type { Organization, RegistryQuery } from "../../lib/records";
import { useRegistry } from "./queries";
import type { MoreState } from "./RegistryTable";

const noRows: Organization[] = [];

// The register's rows for a query: every loaded page in order, each company once; the last
// query's rows stay while a new one loads.
export function useRegistryRows(query: RegistryQuery) {
  const registry = useRegistry(query);
  const loadedRows = useMemo(() => {
    if (!registry.data) return null;
    const seen = new Set<number>();
    const rows: Organization[] = [];
    for (const page of registry.data.pages) {
      for (const row of page.items) {
        if (seen.has(row.id)) continue;
        seen.add(row.id);
        rows.push(row);
      }
    }
    return rows;
  }, [registry.data]);
  // A failed first page stays shown while it is asked again; a new query starts without it.
  const kept = useKnownFailure(registry, queryKeys.registry(query));
  const failure = registry.isFetchNextPageError ? null : kept;

  const [lastRows, setLastRows] = useState<Organization[]>(noRows);
  if (loadedRows && loadedRows !== lastRows) setLastRows(loadedRows);
  const shownBefore = loadedRows ?? lastRows;

  // The last query's rows stand in while a new one loads, not while a failure is asked again.
  const loadingNew = registry.isPending && !failure;
  const stale = !loadedRows && loadingNew && shownBefore.length > 0;
  const rows = useMemo(() => loadedRows ?? (loadingNew ? lastRows : noRows), [loadedRows, loadingNew, lastRows]);
  const ids = useMemo(() => (stale ? [] : rows.map((r) => r.id)), [rows, stale]);
  const ready = registry.isSuccess && !stale;
  const canLoadMore = ready && registry.hasNextPage && !registry.isFetchingNextPage && !registry.isFetchNextPageError;
  const loadMore = useCallback(() => void registry.fetchNextPage({ cancelRefetch: false }), [registry]);
  const more: MoreState = registry.isFetchingNextPage
    ? "loading"
    : registry.isFetchNextPageError
      ? "failed"
      : registry.hasNextPage
        ? "more"
        : "end";

  return {
    registry,
    loadedRows,
    rows,
    ids,
    stale,
    ready,
    firstLoad: loadingNew && shownBefore.length === 0,
    loading: registry.isPending,
    // A failure of the first page; a failed later page shows at the end of the list.
    failure,
    canLoadMore,
    loadMore,
    more,
  };
}
