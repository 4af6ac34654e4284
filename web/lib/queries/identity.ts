import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { createAccessKey, getMe, getServerSettings, listAccessKeys, revokeAccessKey } from "../apiEndpoints";
import { noRetryOnClientError } from "./client";
import { freshMs, queryKeys, refreshMs } from "./keys";

export const settingsQuery = () => queryOptions({ queryKey: queryKeys.settings(), queryFn: getServerSettings });

export const meQuery = (enabled = true) =>
  queryOptions({
    queryKey: queryKeys.me(),
    queryFn: getMe,
    enabled,
    staleTime: freshMs.me,
    refetchOnWindowFocus: true,
    retry: noRetryOnClientError,
  });

export const accessKeysQuery = (enabled = true) =>
  queryOptions({
    queryKey: queryKeys.accessKeys(),
    queryFn: listAccessKeys,
    enabled,
    refetchInterval: refreshMs.accessKeys,
    retry: noRetryOnClientError,
  });

export const useServerSettings = () => useQuery(settingsQuery());
export const useMe = (enabled = true) => useQuery(meQuery(enabled));
export const useAccessKeys = (enabled = true) => useQuery(accessKeysQuery(enabled));

export function useCreateAccessKey() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (name: string) => createAccessKey(name),
    onSettled: () => client.invalidateQueries({ queryKey: queryKeys.accessKeys() }),
  });
}

export function useRevokeAccessKey() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (id: number) => revokeAccessKey(id),
    onSettled: () => client.invalidateQueries({ queryKey: queryKeys.accessKeys() }),
  });
}
