import { infiniteQueryOptions, queryOptions, useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { getDataset, getDatasetMethods, listDatasets } from "./api";
import { pageSize, queryKeys, refreshMs } from "../../lib/queries/keys";
import { distinctPages } from "../../lib/queries/pages";

export const datasetsQuery = () =>
  infiniteQueryOptions({
    queryKey: queryKeys.datasets(),
    queryFn: ({ pageParam }) => listDatasets(pageParam, pageSize.datasets),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.next_cursor ?? null,
    select: distinctPages,
    refetchInterval: refreshMs.datasets,
  });

// A dataset that is still being built is asked again until it is ready or failed.
export const datasetQuery = (id: number | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.dataset(id),
    queryFn: () => getDataset(id || 0),
    enabled: Boolean(id),
    refetchInterval: (query) => (query.state.data?.state === "building" ? refreshMs.datasetBuilding : false),
  });

export const datasetMethodsQuery = (id: number | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.datasetMethods(id),
    queryFn: () => getDatasetMethods(id || 0),
    enabled: Boolean(id),
    refetchInterval: refreshMs.datasetMethods,
  });

export const useDatasets = () => useInfiniteQuery(datasetsQuery());
export const useDataset = (id: number | null | undefined) => useQuery(datasetQuery(id));
export const useDatasetMethods = (id: number | null | undefined) => useQuery(datasetMethodsQuery(id));
