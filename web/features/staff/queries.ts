import {
  infiniteQueryOptions,
  keepPreviousData,
  queryOptions,
  useInfiniteQuery,
  useMutation,
  useQuery,
  useQueryClient,
} from "@tanstack/react-query";
import type { AlertsFilter, ArchiveFilter, PacksFilter, TouchKind } from "../../lib/apiEndpoints";
import { distinctPages, distinctPagesBy } from "../../lib/queries/pages";
import {
  addAdmin,
  addCaller,
  blockCaller,
  closePack,
  createPacks,
  disableAdmin,
  getArchive,
  getCaller,
  listAdmins,
  listAlerts,
  listCallers,
  listCallerTouches,
  listPacks,
  pauseCaller,
  previewPacks,
  reinviteCaller,
  resolveAlert,
  resumeCaller,
  searchStaff,
  transferPack,
  unblockCaller,
  updateCaller,
  type NewCaller,
} from "./api";
import type { ArchiveLead, PackCreateRequest, PackRequest, StaffPeriod } from "../../lib/records";
import { invalidateStaff, noRetryOnClientError } from "../../lib/queries/client";
import { freshMs, queryKeys, refreshMs } from "../../lib/queries/keys";

// Every staff query gives up at once on a refusal (4xx).
const staffRetry = { retry: noRetryOnClientError };

export const staffCallersQuery = () =>
  queryOptions({
    queryKey: queryKeys.staffCallers(),
    queryFn: listCallers,
    refetchInterval: refreshMs.staffCallers,
    placeholderData: keepPreviousData,
    ...staffRetry,
  });

// While another period loads, the old numbers stay only for the same caller.
export const staffCallerQuery = (id: number | null | undefined, period: StaffPeriod) =>
  queryOptions({
    queryKey: queryKeys.staffCaller(id, period),
    queryFn: () => getCaller(id || 0, period),
    enabled: Boolean(id),
    refetchInterval: refreshMs.staffCaller,
    placeholderData: (previous, previousQuery) =>
      previousQuery?.queryKey[1] === queryKeys.staffCaller(id, period)[1] ? previous : undefined,
    ...staffRetry,
  });

export const staffTouchesQuery = (id: number | null | undefined, kind: TouchKind) =>
  infiniteQueryOptions({
    queryKey: queryKeys.staffTouches(id, kind),
    queryFn: ({ pageParam }) => listCallerTouches(id || 0, kind, pageParam),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.next_cursor ?? null,
    select: distinctPages,
    enabled: Boolean(id),
    refetchInterval: refreshMs.staffTouches,
    ...staffRetry,
  });

export const staffPacksQuery = (filter: PacksFilter = {}, enabled = true) =>
  queryOptions({
    queryKey: queryKeys.staffPacks(filter),
    queryFn: () => listPacks(filter),
    enabled,
    refetchInterval: refreshMs.staffPacks,
    placeholderData: keepPreviousData,
    ...staffRetry,
  });

const distinctLeads = distinctPagesBy((lead: ArchiveLead) => lead.lead_id);

export const staffArchiveQuery = (filter: ArchiveFilter = {}) =>
  infiniteQueryOptions({
    queryKey: queryKeys.staffArchive(filter),
    queryFn: ({ pageParam }) => getArchive(filter, pageParam),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.next_cursor ?? null,
    select: distinctLeads,
    staleTime: freshMs.staffArchive,
    placeholderData: keepPreviousData,
    ...staffRetry,
  });

export const staffAlertsQuery = (filter: AlertsFilter, enabled = true) =>
  queryOptions({
    queryKey: queryKeys.staffAlerts(filter),
    queryFn: () => listAlerts(filter),
    enabled,
    refetchInterval: refreshMs.staffAlerts,
    placeholderData: keepPreviousData,
    ...staffRetry,
  });

export const staffAdminsQuery = (enabled = true) =>
  queryOptions({
    queryKey: queryKeys.staffAdmins(),
    queryFn: listAdmins,
    enabled,
    refetchInterval: refreshMs.staffAdmins,
    ...staffRetry,
  });

// `phone` in E.164; a new number stops the wait for the previous one.
export const staffSearchQuery = (phone: string | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.staffSearch(phone),
    queryFn: ({ signal }) => searchStaff(phone ?? "", signal),
    enabled: Boolean(phone),
    staleTime: freshMs.staffSearch,
    ...staffRetry,
  });

export const staffPreviewQuery = (request: PackRequest | null | undefined) =>
  queryOptions({
    queryKey: queryKeys.staffPreview(request),
    queryFn: ({ signal }) => {
      if (!request) throw new Error("a pack preview needs a request");
      return previewPacks(request, signal);
    },
    enabled: Boolean(request),
    staleTime: freshMs.staffPreview,
    refetchOnWindowFocus: false,
    placeholderData: keepPreviousData,
    ...staffRetry,
  });

export const useStaffCallers = () => useQuery(staffCallersQuery());
export const useStaffCaller = (id: number | null | undefined, period: StaffPeriod) => useQuery(staffCallerQuery(id, period));
export const useStaffTouches = (id: number | null | undefined, kind: TouchKind) => useInfiniteQuery(staffTouchesQuery(id, kind));
export const useStaffPacks = (filter: PacksFilter = {}, enabled = true) => useQuery(staffPacksQuery(filter, enabled));
export const useStaffArchive = (filter: ArchiveFilter = {}) => useInfiniteQuery(staffArchiveQuery(filter));
export const useStaffAlerts = (filter: AlertsFilter, enabled = true) => useQuery(staffAlertsQuery(filter, enabled));
export const useStaffAdmins = (enabled = true) => useQuery(staffAdminsQuery(enabled));
export const useStaffSearch = (phone: string | null | undefined) => useQuery(staffSearchQuery(phone));
export const useStaffPreview = (request: PackRequest | null | undefined) => useQuery(staffPreviewQuery(request));

// Every staff change refreshes the staff data, whatever its outcome.
function useStaffMutation<TVariables, TData>(mutationFn: (variables: TVariables) => Promise<TData>) {
  const client = useQueryClient();
  return useMutation({ mutationFn, onSettled: () => invalidateStaff(client) });
}

export interface CallerChange {
  id: number;
  name?: string | null;
  max_touches?: number | null;
}

export interface CallerReason {
  id: number;
  reason?: string | null;
}

export interface PackGive {
  request: PackCreateRequest;
  idempotencyKey: string;
}

export const useAddCaller = () => useStaffMutation((caller: NewCaller) => addCaller(caller));
export const useUpdateCaller = () => useStaffMutation(({ id, ...change }: CallerChange) => updateCaller(id, change));
export const useReinviteCaller = () => useStaffMutation((id: number) => reinviteCaller(id));
export const usePauseCaller = () => useStaffMutation(({ id, reason }: CallerReason) => pauseCaller(id, reason ?? null));
export const useResumeCaller = () => useStaffMutation((id: number) => resumeCaller(id));
export const useUnblockCaller = () => useStaffMutation((id: number) => unblockCaller(id));
export const useBlockCaller = () => useStaffMutation(({ id, reason }: CallerReason) => blockCaller(id, reason ?? null));
export const useCreatePacks = () => useStaffMutation(({ request, idempotencyKey }: PackGive) => createPacks(request, idempotencyKey));
export const useTransferPack = () =>
  useStaffMutation(({ id, callerId }: { id: number; callerId: number | null }) => transferPack(id, callerId));
export const useClosePack = () => useStaffMutation((id: number) => closePack(id));
export const useResolveAlert = () =>
  useStaffMutation(({ id, action }: { id: number; action: "ok" | "pause" | "block" }) => resolveAlert(id, action));
export const useAddAdmin = () => useStaffMutation((telegram: string) => addAdmin(telegram));
export const useDisableAdmin = () => useStaffMutation((username: string) => disableAdmin(username));
