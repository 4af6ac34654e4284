import { queryOptions, useQuery } from "@tanstack/react-query";
import { getMe, getServerSettings } from "../apiEndpoints";
import { noRetryOnClientError } from "./client";
import { freshMs, queryKeys } from "./keys";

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

export const useServerSettings = () => useQuery(settingsQuery());
export const useMe = (enabled = true) => useQuery(meQuery(enabled));
