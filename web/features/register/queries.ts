import { infiniteQueryOptions, keepPreviousData, queryOptions, useInfiniteQuery, useQuery } from "@tanstack/react-query";
import { getOrganization, getRegistryPage, getRegistrySummary, lookupOkved, lookupRegions } from "./api";
import type { RegistryQuery } from "../../lib/records";
import { freshMs, pageSize, queryKeys } from "../../lib/queries/keys";
import { distinctPages } from "../../lib/queries/pages";

// The register list starts over for a new filter; only its summary keeps the
// previous numbers while the new ones load.
export const registryQuery = (query: RegistryQuery) =>
  infiniteQueryOptions({
    queryKey: queryKeys.registry(query),
    queryFn: ({ pageParam, signal }) => getRegistryPage(query, pageParam, signal, pageSize.registry),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.next_cursor ?? null,
    select: distinctPages,
    staleTime: freshMs.registry,
    refetchOnWindowFocus: false,
  });

export const registrySummaryQuery = (query: RegistryQuery, enabled = true) =>
  queryOptions({
    queryKey: queryKeys.registrySummary(query),
    queryFn: ({ signal }) => getRegistrySummary(query, signal),
    enabled,
    staleTime: freshMs.registrySummary,
    placeholderData: keepPreviousData,
  });

export const organizationQuery = (id: number | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.organization(id),
    queryFn: () => getOrganization(id || 0),
    enabled: Boolean(id),
    staleTime: freshMs.organization,
  });

export const useRegistry = (query: RegistryQuery) => useInfiniteQuery(registryQuery(query));
export const useRegistrySummary = (query: RegistryQuery, enabled = true) => useQuery(registrySummaryQuery(query, enabled));
export const useOrganization = (id: number | null | undefined) => useQuery(organizationQuery(id));

// The search palette's first eight companies for a text; the earlier answer
// stays shown while a new text is searched.
export const companySearchLimit = 8;

export const companySearchQuery = (text: string, enabled: boolean) =>
  queryOptions({
    queryKey: queryKeys.companySearch(text),
    queryFn: ({ signal }) => getRegistryPage({ q: text }, null, signal, companySearchLimit),
    enabled,
    staleTime: freshMs.companySearch,
    placeholderData: keepPreviousData,
  });

export const okvedChildrenQuery = (parent: string, enabled = true) =>
  queryOptions({
    queryKey: queryKeys.okvedChildren(parent),
    queryFn: () => lookupOkved("", parent),
    enabled,
    staleTime: freshMs.okved,
  });

export const okvedSearchQuery = (text: string, enabled = true) =>
  queryOptions({
    queryKey: queryKeys.okvedSearch(text),
    queryFn: () => lookupOkved(text),
    enabled,
    staleTime: freshMs.okved,
  });

export const registryRegionsQuery = (enabled: boolean) =>
  queryOptions({
    queryKey: queryKeys.registryRegions(),
    queryFn: () => lookupRegions(""),
    enabled,
    staleTime: Number.POSITIVE_INFINITY,
  });
