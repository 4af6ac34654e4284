import { keepPreviousData, queryOptions, useQuery } from "@tanstack/react-query";
import { getStaffOverview } from "../apiEndpoints";
import { noRetryOnClientError } from "./client";
import { queryKeys, refreshMs } from "./keys";

// The period differs by place: the console, the navigation badge, a caller's page.
export const staffOverviewQuery = (period: number = refreshMs.staffOverview) =>
  queryOptions({
    queryKey: queryKeys.staffOverview(),
    queryFn: getStaffOverview,
    refetchInterval: period,
    placeholderData: keepPreviousData,
    retry: noRetryOnClientError,
  });

export const useStaffOverview = (period: number = refreshMs.staffOverview) => useQuery(staffOverviewQuery(period));
