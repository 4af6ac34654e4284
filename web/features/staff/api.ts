import { apiPost } from "../../lib/apiClient";
import {
  getAs,
  pathSegment,
  postAs,
  type AlertsFilter,
  type ArchiveFilter,
  type PacksFilter,
  type TouchKind,
} from "../../lib/apiEndpoints";
import type { PackCreateRequest, PackRequest, StaffPeriod } from "../../lib/records";

// The staff endpoints; the overview and the birthdays, which the navigation
// counts too, are in lib.

export const listCallers = () => getAs("callers", "/staff/callers");

export interface NewCaller {
  telegram: string;
  // Null when left empty.
  name: string | null;
  max_touches: number;
}

export const addCaller = (caller: NewCaller) =>
  postAs("callerAdded", "/staff/callers", {
    telegram: caller.telegram,
    name: caller.name,
    max_touches: caller.max_touches,
  });

export const getCaller = (id: number, period: StaffPeriod) => getAs("callerDetail", `/staff/callers/${pathSegment(id)}`, { period });

// Only the changed members carry a value; the others go as null.
export const updateCaller = (id: number, change: { name?: string | null; max_touches?: number | null }) =>
  apiPost<unknown>(`/staff/callers/${pathSegment(id)}/update`, {
    name: change.name ?? null,
    max_touches: change.max_touches ?? null,
  });

export const reinviteCaller = (id: number) => postAs("invite", `/staff/callers/${pathSegment(id)}/invite`);

export const pauseCaller = (id: number, reason: string | null = null) =>
  apiPost<unknown>(`/staff/callers/${pathSegment(id)}/pause`, reason ? { reason } : {});

export const resumeCaller = (id: number) => apiPost<unknown>(`/staff/callers/${pathSegment(id)}/resume`);

export const blockCaller = (id: number, reason: string | null = null) =>
  postAs(
    "blockedCaller",
    `/staff/callers/${pathSegment(id)}/block`,
    reason ? { confirmation: "BLOCK", reason } : { confirmation: "BLOCK" },
  );

export const unblockCaller = (id: number) => apiPost<unknown>(`/staff/callers/${pathSegment(id)}/unblock`);

export const listCallerTouches = (id: number, kind: TouchKind, cursor: string | null = null) =>
  getAs("callerTouches", `/staff/callers/${pathSegment(id)}/touches`, { kind, cursor });

export const previewPacks = (request: PackRequest, signal?: AbortSignal) =>
  postAs("packPreview", "/staff/packs/preview", request, { timeoutMs: 45000, signal });

export const createPacks = (request: PackCreateRequest, idempotencyKey: string) =>
  postAs("packsCreated", "/staff/packs", request, { idempotencyKey, timeoutMs: 60000 });

export const listPacks = (filter: PacksFilter = {}) =>
  getAs("staffPacks", "/staff/packs", { caller_id: filter.caller_id, pool: filter.pool ? true : null });

export const transferPack = (id: number, callerId: number | null) =>
  apiPost<unknown>(`/staff/packs/${pathSegment(id)}/transfer`, { caller_id: callerId });

export const closePack = (id: number) => apiPost<unknown>(`/staff/packs/${pathSegment(id)}/close`);

export const getArchive = (filter: ArchiveFilter = {}, cursor: string | null = null) =>
  getAs("archivePage", "/staff/archive", { reason: filter.reason, due: filter.due ? true : null, cursor });

export const listAlerts = (filter: AlertsFilter) =>
  getAs("staffAlerts", "/staff/alerts", { state: filter.state, caller_id: filter.caller_id });

export const resolveAlert = (id: number, action: "ok" | "pause" | "block") =>
  apiPost<unknown>(`/staff/alerts/${pathSegment(id)}/resolve`, { action });

export const listAdmins = () => getAs("botAdmins", "/staff/admins");

export const addAdmin = (telegram: string) => postAs("botAdmin", "/staff/admins", { telegram });

export const disableAdmin = (username: string) => apiPost<unknown>(`/staff/admins/${pathSegment(username)}/disable`);

// `phone` in E.164.
export const searchStaff = (phone: string, signal?: AbortSignal) => getAs("staffSearch", "/staff/search", { phone }, undefined, signal);
