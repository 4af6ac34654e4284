import {
  infiniteQueryOptions,
  keepPreviousData,
  queryOptions,
  useInfiniteQuery,
  useMutation,
  useQuery,
  useQueryClient,
} from "@tanstack/react-query";
import {
  createPlacesTarget,
  enrichPlace,
  getPlace,
  getPlaceEnrichment,
  getPlacesOverview,
  getPlacesPilot,
  getPlacesSummary,
  listBusinessTypes,
  listCities,
  listPlaces,
  listPlacesTargets,
  pausePlacesTarget,
  resumePlacesTarget,
  startPlacesRobot,
  stopPlacesRobot,
} from "./api";
import type { MethodCode, PilotRun, PlaceEnrichment, PlacesFilter } from "../../lib/records";
import { placeLookupRetry } from "../../lib/queries/client";
import { freshMs, pageSize, queryKeys, refreshMs } from "../../lib/queries/keys";
import { distinctPages } from "../../lib/queries/pages";
import { useRunStateMutation } from "../../lib/queries/runState";

// How often a place's lookups are asked about: often while one runs or is
// about to, rarely while a queued one is far off, never when nothing moves.
export function enrichmentPollInterval(enrichment: PlaceEnrichment | null | undefined, now: number = Date.now()): number | null {
  if (!enrichment) return null;
  let interval: number | null = null;
  for (const method of enrichment.methods) {
    let candidate: number | null = null;
    if (method.state === "running") candidate = 3000;
    else if (method.state === "queued") {
      const eta = method.eta_at ? Date.parse(method.eta_at) : Number.NaN;
      const ahead = Number.isFinite(eta) ? eta - now : 0;
      candidate = ahead > 300000 ? 60000 : 3000;
    } else if (method.state === "waiting_head_inn") candidate = 5000;
    if (candidate !== null && (interval === null || candidate < interval)) interval = candidate;
  }
  return interval;
}

// The newest comparison run, by creation time.
function newestRun(runs: readonly PilotRun[]): PilotRun | undefined {
  return runs.reduce<PilotRun | undefined>(
    (newest, run) => (newest === undefined || run.created_at > newest.created_at ? run : newest),
    undefined,
  );
}

export const placesOverviewQuery = () =>
  queryOptions({
    queryKey: queryKeys.placesOverview(),
    queryFn: getPlacesOverview,
    refetchInterval: refreshMs.placesOverview,
    placeholderData: keepPreviousData,
  });

export const placesTargetsQuery = () =>
  queryOptions({
    queryKey: queryKeys.placesTargets(),
    queryFn: listPlacesTargets,
    refetchInterval: refreshMs.placesTargets,
    placeholderData: keepPreviousData,
  });

export const placesSummaryQuery = (targetId: number | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.placesSummary(targetId),
    queryFn: () => getPlacesSummary(targetId || 0),
    enabled: Boolean(targetId),
    refetchInterval: refreshMs.placesSummary,
    placeholderData: keepPreviousData,
  });

// Live while the target is still being collected.
export const placesQuery = (filter: PlacesFilter | null | undefined, live = false) =>
  infiniteQueryOptions({
    queryKey: queryKeys.places(filter),
    queryFn: ({ pageParam, signal }) => listPlaces(filter ?? { target_id: 0 }, pageParam, signal, pageSize.places),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.next_cursor ?? null,
    select: distinctPages,
    enabled: Boolean(filter),
    refetchInterval: live ? refreshMs.placesLive : false,
    staleTime: live ? freshMs.placesLive : freshMs.places,
    refetchOnWindowFocus: false,
    placeholderData: keepPreviousData,
  });

export const placeQuery = (id: number | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.place(id),
    queryFn: () => getPlace(id || 0),
    enabled: Boolean(id),
    staleTime: freshMs.place,
  });

export const placeEnrichmentQuery = (id: number | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.placeEnrichment(id),
    queryFn: () => getPlaceEnrichment(id || 0),
    enabled: Boolean(id),
    staleTime: freshMs.placeEnrichment,
    refetchInterval: (query) => enrichmentPollInterval(query.state.data) ?? false,
    retry: placeLookupRetry,
  });

export const placesPilotQuery = (enabled = true) =>
  queryOptions({
    queryKey: queryKeys.placesPilot(),
    queryFn: getPlacesPilot,
    enabled,
    staleTime: freshMs.placesPilot,
    refetchInterval: (query) => {
      const state = newestRun(query.state.data?.runs ?? [])?.state;
      return state === "queued" || state === "running" ? refreshMs.placesPilotRunning : false;
    },
  });

export const citiesQuery = (enabled = true) =>
  queryOptions({ queryKey: queryKeys.cities(), queryFn: listCities, enabled, staleTime: freshMs.lookups });

export const businessTypesQuery = (enabled = true) =>
  queryOptions({
    queryKey: queryKeys.businessTypes(),
    queryFn: listBusinessTypes,
    enabled,
    staleTime: freshMs.lookups,
  });

export const usePlacesOverview = () => useQuery(placesOverviewQuery());
export const usePlacesTargets = () => useQuery(placesTargetsQuery());
export const usePlacesSummary = (targetId: number | null | undefined) => useQuery(placesSummaryQuery(targetId));
export const usePlaces = (filter: PlacesFilter | null | undefined, live = false) => useInfiniteQuery(placesQuery(filter, live));
export const usePlace = (id: number | null | undefined) => useQuery(placeQuery(id));
export const usePlaceEnrichment = (id: number | null | undefined) => useQuery(placeEnrichmentQuery(id));
export const usePlacesPilot = (enabled = true) => useQuery(placesPilotQuery(enabled));
export const useCities = (enabled = true) => useQuery(citiesQuery(enabled));
export const useBusinessTypes = (enabled = true) => useQuery(businessTypesQuery(enabled));

// The answer is the place's new lookup state; it replaces the cached one at once.
export function useEnrichPlace(placeId: number) {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (methodCode: MethodCode) => enrichPlace(placeId, methodCode),
    onSuccess: (enrichment) => client.setQueryData(queryKeys.placeEnrichment(placeId), enrichment),
  });
}

export const usePlacesRobot = () => useRunStateMutation((start: boolean) => (start ? startPlacesRobot() : stopPlacesRobot()));

export const usePauseTarget = () => useRunStateMutation((id: number) => pausePlacesTarget(id));

export const useResumeTarget = () => useRunStateMutation((id: number) => resumePlacesTarget(id));

export interface NewTarget {
  cityCode: string;
  businessTypeCode: string;
  idempotencyKey: string;
}

export const useCreateTarget = () =>
  useRunStateMutation((target: NewTarget) => createPlacesTarget(target.cityCode, target.businessTypeCode, target.idempotencyKey));
