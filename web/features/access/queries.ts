import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { noRetryOnClientError } from "../../lib/queries/client";
import { queryKeys, refreshMs } from "../../lib/queries/keys";
import { createAccessKey, listAccessKeys, revokeAccessKey } from "./api";

export const accessKeysQuery = (enabled = true) =>
  queryOptions({
    queryKey: queryKeys.accessKeys(),
    queryFn: listAccessKeys,
    enabled,
    refetchInterval: refreshMs.accessKeys,
    retry: noRetryOnClientError,
  });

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
