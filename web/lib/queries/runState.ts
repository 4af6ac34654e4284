import { keepPreviousData, queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import {
  cancelCampaign,
  getOverview,
  getPipeline,
  getSystemStatus,
  getTelegramRuntime,
  listCampaigns,
  listMethods,
  pauseCampaign,
  resumeCampaign,
  setTelegramSchedule,
} from "../apiEndpoints";
import type { MethodCode } from "../records";
import { invalidateRunState } from "./client";
import { pageSize, queryKeys, refreshMs } from "./keys";

// What runs: the dashboards, the methods, the Dukhless runtime and the launches.

export const overviewQuery = () =>
  queryOptions({
    queryKey: queryKeys.overview(),
    queryFn: () => getOverview(),
    refetchInterval: refreshMs.overview,
    placeholderData: keepPreviousData,
  });

export const pipelineQuery = (method: MethodCode | null = null) =>
  queryOptions({
    queryKey: queryKeys.pipeline(method),
    queryFn: () => getPipeline(method),
    refetchInterval: refreshMs.pipeline,
    placeholderData: keepPreviousData,
  });

export const methodsQuery = () => queryOptions({ queryKey: queryKeys.methods(), queryFn: listMethods, refetchInterval: refreshMs.methods });

// Fast on the method's own page.
export const telegramQuery = (fast = false) =>
  queryOptions({
    queryKey: queryKeys.telegram(),
    queryFn: getTelegramRuntime,
    refetchInterval: fast ? refreshMs.telegramFast : refreshMs.telegram,
  });

export const systemQuery = () =>
  queryOptions({ queryKey: queryKeys.system(), queryFn: getSystemStatus, refetchInterval: refreshMs.system });

export const campaignsQuery = () =>
  queryOptions({
    queryKey: queryKeys.campaigns(),
    queryFn: () => listCampaigns(null, pageSize.campaigns),
    refetchInterval: refreshMs.campaigns,
    placeholderData: keepPreviousData,
  });

export const useOverview = () => useQuery(overviewQuery());
export const usePipeline = (method: MethodCode | null = null) => useQuery(pipelineQuery(method));
export const useMethods = () => useQuery(methodsQuery());
export const useTelegram = (fast = false) => useQuery(telegramQuery(fast));
export const useSystem = () => useQuery(systemQuery());
export const useCampaigns = () => useQuery(campaignsQuery());

// A change to what runs refreshes every run-state query, whatever its outcome.
// The refresh runs on its own: the mutation ends with its request, so a
// failure is reported at once, not after the refetches and their retries.
export function useRunStateMutation<TVariables, TData>(mutationFn: (variables: TVariables) => Promise<TData>) {
  const client = useQueryClient();
  return useMutation({
    mutationFn,
    onSettled: () => {
      void invalidateRunState(client);
    },
  });
}

export const useTelegramSchedule = () => useRunStateMutation((enabled: boolean) => setTelegramSchedule(enabled));
export const usePauseCampaign = () => useRunStateMutation((id: number) => pauseCampaign(id));
export const useResumeCampaign = () => useRunStateMutation((id: number) => resumeCampaign(id));
export const useCancelCampaign = () => useRunStateMutation((id: number) => cancelCampaign(id));
