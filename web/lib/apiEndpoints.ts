import type { GenericSchema, InferOutput } from "valibot";
import { apiGet, apiPost, demoActive, proxyBase, type ApiOptions, type QueryObject } from "./apiClient";
import { HumanError } from "./apiError";
import { invokeNative, isNativeShell } from "./bridge";
import { exportDownloadName, offerDownload } from "./browserDownload";
import type {
  ArchiveReason,
  DatasetFilter,
  ExportFormat,
  MethodCode,
  PackCreateRequest,
  PackRequest,
  PlaceRow,
  PlacesFilter,
  PlacesPage,
  RegistryQuery,
  SettingsView,
  StaffPeriod,
} from "./records";

// ---------------------------------------------------------------------------
// Path segments

// A value put into a path. The shell's path rule admits letters, digits and
// "%-._~" only, and refuses empty, "." and ".." segments and escaped "/", "\"
// and control characters; refusing those here keeps the browser transport
// from resolving such a segment into another endpoint.
export function pathSegment(value: string | number): string {
  const text = String(value);
  if (text === "" || text === "." || text === ".." || /[/\\\u0000-\u001f\u007f]/.test(text)) {
    throw new Error(`${JSON.stringify(text)} cannot be put into a request path`);
  }
  return encodeURIComponent(text).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

export const trimmedOrNull = (text: string | null | undefined) => {
  const trimmed = text?.trim() ?? "";
  return trimmed === "" ? null : trimmed;
};

// ---------------------------------------------------------------------------
// Answers checked against their records (each feature's endpoints use these)

type Schemas = typeof import("./schemas");
// The name of a record's schema, and the record it checks.
type RecordName = {
  [K in keyof Schemas]: Schemas[K] extends GenericSchema<unknown, unknown> ? K : never;
}[keyof Schemas];
type RecordOf<K extends RecordName> = InferOutput<Schemas[K]>;

// The schemas live apart from the first script, which stays small; they are
// fetched beside it, as soon as this module runs, so that no answer waits for
// them. A failed fetch is tried again with the next answer.
let schemasLoading: Promise<Schemas> | null = null;

function loadSchemas(): Promise<Schemas> {
  schemasLoading ??= import("./schemas").catch((failure: unknown) => {
    schemasLoading = null;
    throw failure;
  });
  return schemasLoading;
}

loadSchemas().catch(() => {});

async function checked<K extends RecordName>(name: K, call: string, request: Promise<unknown>): Promise<RecordOf<K>> {
  const [answer, schemas] = await Promise.all([request, loadSchemas()]);
  return schemas.answerOf<RecordOf<K>>(schemas[name], answer, call);
}

export function getAs<K extends RecordName>(
  name: K,
  path: string,
  query?: QueryObject,
  timeoutMs?: number,
  signal?: AbortSignal,
): Promise<RecordOf<K>> {
  return checked(name, `GET ${path}`, apiGet<unknown>(path, query, timeoutMs, signal));
}

export function postAs<K extends RecordName>(name: K, path: string, body?: unknown, options?: Omit<ApiOptions, "body">): Promise<RecordOf<K>> {
  return checked(name, `POST ${path}`, apiPost<unknown>(path, body, options));
}

// A shell command's answer, checked the same way.
export async function shellAs<K extends RecordName>(name: K, command: string, args: Record<string, unknown>): Promise<RecordOf<K>> {
  const [answer, schemas] = await Promise.all([invokeNative(command, args), loadSchemas()]);
  return schemas.shellAnswerOf<RecordOf<K>>(schemas[name], answer, command);
}

// ---------------------------------------------------------------------------
// Shell commands, each with what it does in an ordinary browser

export async function getServerSettings(): Promise<SettingsView> {
  if (!isNativeShell()) return { baseUrl: proxyBase(), hasToken: true };
  return shellAs("settingsView", "settings_get", {});
}

export async function setServerSettings(baseUrl: string, token: string | null): Promise<SettingsView> {
  return shellAs("settingsView", "settings_set", { baseUrl, token });
}

export async function logoutNative(): Promise<SettingsView> {
  return shellAs("settingsView", "auth_logout", {});
}

// Reports the installation; never fails, and stays quiet in a browser and
// while the demo server answers.
export async function pingInstall(): Promise<void> {
  if (!isNativeShell() || demoActive()) return;
  try {
    await invokeNative("install_ping", {});
  } catch {
    // The report is best effort.
  }
}

// Answers the saved path inside the shell, null in a browser (the browser saves).
export async function downloadExportFile(exportId: string, fileName: string, title: string | null): Promise<string | null> {
  if (isNativeShell()) {
    return shellAs("savedPath", "export_download", { exportId, fileName, saveAs: title });
  }
  const response = await fetch(`${proxyBase()}/v1/exports/${pathSegment(exportId)}/files/${pathSegment(fileName)}`);
  if (!response.ok) throw new Error(`export ${response.status}`);
  offerDownload(await response.blob(), exportDownloadName(fileName, title), 0);
  return null;
}

export const workbookByteLimit = 8388608;
export const workbookTooLargeText = "Файл получился слишком большим — выберите меньше мест или один район";

// Inside the shell a larger workbook is refused with a plain text that the
// caller shows unchanged; a browser takes any size.
export async function saveWorkbookLocally(fileName: string, bytes: Uint8Array<ArrayBuffer>, contentType: string): Promise<string | null> {
  if (isNativeShell()) {
    if (bytes.length > workbookByteLimit) throw workbookTooLargeText;
    return shellAs("savedPath", "export_save_local", { fileName, bytes: Array.from(bytes) });
  }
  offerDownload(new Blob([bytes], { type: contentType }), fileName, 30000);
  return null;
}

export async function revealInFinder(path: string): Promise<void> {
  if (!isNativeShell()) return;
  await invokeNative("reveal_file", { path });
}

export async function openExternalLink(address: string): Promise<void> {
  if (isNativeShell()) {
    await invokeNative("open_url", { url: address });
    return;
  }
  window.open(address, "_blank", "noopener,noreferrer");
}

// ---------------------------------------------------------------------------
// Identity and access keys

export const getMe = () => getAs("currentUser", "/me", undefined, 15000);

export const listAccessKeys = () => getAs("accessKeys", "/access-keys");

export const createAccessKey = (name: string) => postAs("issuedAccessKey", "/access-keys", { name });

export const revokeAccessKey = (id: number) => apiPost<unknown>(`/access-keys/${pathSegment(id)}/revoke`);

// ---------------------------------------------------------------------------
// Dashboards, methods and the Dukhless runtime

export const getOverview = (now: Date = new Date()) => getAs("overview", "/overview", { tz_offset_minutes: -now.getTimezoneOffset() });

export const getPipeline = (method: MethodCode | null = null, limit = 50) => getAs("pipeline", "/pipeline", { method, limit });

export const listMethods = () => getAs("lookupMethods", "/methods");

export const getSystemStatus = () => getAs("systemStatus", "/system/status");

export const getTelegramRuntime = () => getAs("telegramRuntime", "/telegram/runtime/status");

export const setTelegramSchedule = (enabled: boolean) => apiPost<unknown>("/telegram/runtime/schedule", { enabled });

export const getTelegramLogs = (afterId = 0, limit = 100, category: string | null = null) =>
  getAs("telegramLogs", "/telegram/runtime/logs", { after_id: afterId, limit, category });

// ---------------------------------------------------------------------------
// Register, companies and look-ups

// The register query in the server's field order; the OKVED mode goes only
// with OKVED codes.
export function registryQueryParams(query: RegistryQuery): QueryObject {
  const hasOkved = (query.okved?.length ?? 0) > 0;
  return {
    q: trimmedOrNull(query.q),
    entity_type: query.entity_type,
    okved: query.okved,
    okved_mode: hasOkved ? query.okved_mode || "main" : null,
    region: query.region,
    federal_district: query.federal_district,
    legal_form: query.legal_form,
    registered_from: query.registered_from,
    registered_to: query.registered_to,
    employees_min: query.employees_min,
    employees_max: query.employees_max,
    revenue_min: query.revenue_min,
    revenue_max: query.revenue_max,
    has_mobile: query.has_mobile,
    has_email: query.has_email,
    enrichment_state: query.enrichment_state,
    dataset_id: query.dataset_id,
  };
}

export const getRegistryPage = (query: RegistryQuery, cursor: string | null, signal?: AbortSignal, limit = 100) =>
  getAs("organizationPage", "/registry", { ...registryQueryParams(query), limit, cursor, include_total: false }, 30000, signal);

export const getRegistrySummary = (query: RegistryQuery, signal?: AbortSignal) =>
  getAs("registrySummary", "/registry/summary", registryQueryParams(query), 45000, signal);

export const getOrganization = (id: number) => getAs("organizationCard", `/organizations/${pathSegment(id)}`, { reveal_sensitive: true });

export const requestRusprofileDetail = (id: number) => apiPost<unknown>(`/organizations/${pathSegment(id)}/rusprofile-detail`, {});

export const lookupOkved = (q: string, parent: string | null = null) =>
  getAs("okvedLookups", "/lookups/okved", { q: trimmedOrNull(q), parent, limit: 300 });

export const lookupRegions = (q: string) => getAs("regionLookups", "/lookups/regions", { q: trimmedOrNull(q), limit: 300 });

// ---------------------------------------------------------------------------
// Datasets and launches

const isEmptyFilterValue = (value: unknown) =>
  value === null || value === undefined || value === "" || (Array.isArray(value) && value.length === 0);

// The dataset filter without its empty members; OKVED codes without a mode
// mean the main activity.
export function compactFilter(filter: DatasetFilter): DatasetFilter {
  const compact: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(filter)) {
    if (!isEmptyFilterValue(value)) compact[name] = value;
  }
  if ("okved" in compact && !("okved_mode" in compact)) compact.okved_mode = "main";
  return compact as DatasetFilter;
}

export const createDatasetFromFilter = (name: string, filter: DatasetFilter, idempotencyKey: string) =>
  postAs(
    "datasetBuild",
    "/datasets/from-filter",
    { name, description: null, filter: compactFilter(filter) },
    { idempotencyKey, timeoutMs: 60000 },
  );

export const listDatasets = (cursor: string | null = null, limit = 50) => getAs("datasetPage", "/datasets", { cursor, limit });

export const getDataset = (id: number) => getAs("dataset", `/datasets/${pathSegment(id)}`);

export const getDatasetMethods = (id: number) => getAs("datasetMethods", `/datasets/${pathSegment(id)}/methods`);

export const previewCampaign = (datasetId: number, methodCode: MethodCode) =>
  postAs(
    "campaignPreview",
    "/campaigns/preview",
    { dataset_id: datasetId, method_code: methodCode, skip_found_elsewhere: true },
    { timeoutMs: 90000 },
  );

export const createCampaign = (name: string, datasetId: number, methodCode: MethodCode) =>
  postAs(
    "campaign",
    "/campaigns",
    { name, dataset_id: datasetId, method_code: methodCode, skip_found_elsewhere: true },
    { timeoutMs: 90000 },
  );

export const listCampaigns = (cursor: string | null = null, limit = 50) => getAs("campaignPage", "/campaigns", { cursor, limit });

export const getCampaign = (id: number) => getAs("campaign", `/campaigns/${pathSegment(id)}`);

export const queueCampaign = (id: number, confirmLarge = false) =>
  postAs("taskAccepted", `/campaigns/${pathSegment(id)}/queue`, { confirm_large: confirmLarge });

export const pauseCampaign = (id: number) => postAs("campaignAction", `/campaigns/${pathSegment(id)}/pause`);

export const resumeCampaign = (id: number, reason = "Продолжить из приложения") =>
  postAs("campaignAction", `/campaigns/${pathSegment(id)}/resume`, { reason, confirmation: "RESUME" });

export const cancelCampaign = (id: number, reason = "Отмена из приложения") =>
  postAs("campaignAction", `/campaigns/${pathSegment(id)}/cancel`, { reason, confirmation: "CANCEL" });

// ---------------------------------------------------------------------------
// Review queue, imports and exports

export const getReviewsSummary = () => getAs("reviewSummary", "/reviews/summary");

// The total comes with the first page only.
export const listReviews = (reasonCode: string | null, cursor: string | null = null, limit = 50) =>
  getAs("reviewPage", "/reviews", {
    reason_code: reasonCode,
    cursor,
    limit,
    include_total: cursor === null,
  });

export const resolveReview = (id: number, action: "resolved" | "dismissed", resolution: string) =>
  apiPost<unknown>(`/reviews/${pathSegment(id)}/resolve`, { action, resolution });

export const bulkResolveReviews = (reasonCode: string, resolution: string) =>
  apiPost<unknown>("/reviews/bulk-resolve", {
    reason_code: reasonCode,
    resolution,
    action: "dismissed",
    confirmation: "RESOLVE_ALL",
  });

export const listImports = (limit = 50) => getAs("importRuns", "/imports", { limit });

export interface StagedImport {
  source_code: string;
  staging_object_id: string;
  file_name: string;
  file_hash: string;
}

export const dryRunImport = (staged: StagedImport) =>
  postAs(
    "importStarted",
    "/imports/dry-run",
    {
      source_code: staged.source_code,
      staging_object_id: staged.staging_object_id,
      file_name: staged.file_name,
      file_hash: staged.file_hash,
    },
    { timeoutMs: 60000 },
  );

export const applyImport = (previewRunId: number, decisionFingerprint: string) =>
  postAs(
    "importStarted",
    "/imports/apply",
    { preview_run_id: previewRunId, decision_fingerprint: decisionFingerprint, confirmation: "APPLY" },
    { timeoutMs: 60000 },
  );

export const getImport = (id: number) => getAs("importRun", `/imports/${pathSegment(id)}`);

export const createExport = (format: ExportFormat, datasetId: number | null) =>
  postAs("taskAccepted", "/exports", { format, dataset_id: datasetId });

export const getExport = (taskId: string | number) => getAs("exportTask", `/exports/${pathSegment(taskId)}`);

// ---------------------------------------------------------------------------
// Places collection

export const getPlacesOverview = () => getAs("placesOverview", "/places/overview");

export const listPlacesTargets = () => getAs("placesTargets", "/places/targets");

export const createPlacesTarget = (cityCode: string, businessTypeCode: string, idempotencyKey: string, priority = 100) =>
  postAs("placesTarget", "/places/targets", { city_code: cityCode, business_type_code: businessTypeCode, priority }, { idempotencyKey });

export const pausePlacesTarget = (id: number) => apiPost<unknown>(`/places/targets/${pathSegment(id)}/pause`);

export const resumePlacesTarget = (id: number, reason = "Продолжить из приложения") =>
  apiPost<unknown>(`/places/targets/${pathSegment(id)}/resume`, { reason, confirmation: "RESUME" });

export const startPlacesRobot = () => postAs("robotState", "/places/robot/start");

export const stopPlacesRobot = () => postAs("robotState", "/places/robot/stop");

export const getPlacesSummary = (targetId: number) => getAs("placesSummary", "/places/summary", { target_id: targetId });

function placesQuery(filter: PlacesFilter): QueryObject {
  return {
    target_id: filter.target_id,
    district_id: filter.district_id,
    okrug: filter.okrug,
    subtype: filter.subtype,
    q: trimmedOrNull(filter.q),
    phone: filter.phone,
    phone_kind: filter.phone_kind,
    rating_below: filter.rating_below,
  };
}

export const listPlaces = (filter: PlacesFilter, cursor: string | null, signal?: AbortSignal, limit = 50) =>
  getAs("placesPage", "/places", { ...placesQuery(filter), cursor, limit }, undefined, signal);

export const placesPageSize = 200;
export const placesPageLimit = 250;
export const tooManyPlacesText = "Слишком много мест для одной выгрузки";

// Every place of the filter, page by page; more than the page limit allows
// fails with a sentence for the user.
export async function fetchAllPlaces(filter: PlacesFilter, signal?: AbortSignal): Promise<PlaceRow[]> {
  const rows: PlaceRow[] = [];
  let cursor: string | null = null;
  for (let page = 1; page <= placesPageLimit; page++) {
    const answer: PlacesPage = await listPlaces(filter, cursor, signal, placesPageSize);
    rows.push(...answer.items);
    cursor = answer.next_cursor ?? null;
    if (cursor === null) return rows;
  }
  throw new HumanError(tooManyPlacesText);
}

// Chosen places go by their ids alone; without ids the whole filter goes.
export function bothubHandoff(filter: PlacesFilter, placeIds: number[]) {
  const byIds = placeIds.length > 0;
  const member = <T>(value: T | null | undefined) => (byIds ? null : (value ?? null));
  return postAs("handoffResult", "/places/bothub-handoff", {
    target_id: filter.target_id,
    place_ids: placeIds,
    district_id: member(filter.district_id),
    okrug: member(filter.okrug),
    subtype: member(filter.subtype),
    q: member(trimmedOrNull(filter.q)),
    phone: member(filter.phone),
    phone_kind: member(filter.phone_kind),
    rating_below: member(filter.rating_below),
  });
}

export const getPlace = (id: number) => getAs("placeCard", `/places/${pathSegment(id)}`, { reveal_sensitive: true });

export const getPlaceEnrichment = (id: number) => getAs("placeEnrichment", `/places/${pathSegment(id)}/enrichment`);

export const enrichPlace = (id: number, methodCode: MethodCode) =>
  postAs("placeEnrichment", `/places/${pathSegment(id)}/enrich`, { method_code: methodCode });

export const getPlacesPilot = () => getAs("pilotRuns", "/places/pilot");

export const createPlacesExport = (targetId: number) => postAs("taskAccepted", "/places/exports", { target_id: targetId });

export const listCities = () => getAs("cities", "/lookups/cities");

export const listBusinessTypes = () => getAs("businessTypes", "/lookups/business-types");

// ---------------------------------------------------------------------------
// Birthdays and staff

export const getBirthdayCalendar = (days = 7) => getAs("birthdayCalendar", "/birthdays/calendar", { days });

export const getStaffOverview = () => getAs("staffOverview", "/staff/overview");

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

export type TouchKind = "talk" | "all";

export const listCallerTouches = (id: number, kind: TouchKind, cursor: string | null = null) =>
  getAs("callerTouches", `/staff/callers/${pathSegment(id)}/touches`, { kind, cursor });

export const previewPacks = (request: PackRequest, signal?: AbortSignal) =>
  postAs("packPreview", "/staff/packs/preview", request, { timeoutMs: 45000, signal });

export const createPacks = (request: PackCreateRequest, idempotencyKey: string) =>
  postAs("packsCreated", "/staff/packs", request, { idempotencyKey, timeoutMs: 60000 });

export interface PacksFilter {
  caller_id?: number | null;
  pool?: boolean;
}

export const listPacks = (filter: PacksFilter = {}) =>
  getAs("staffPacks", "/staff/packs", { caller_id: filter.caller_id, pool: filter.pool ? true : null });

export const transferPack = (id: number, callerId: number | null) =>
  apiPost<unknown>(`/staff/packs/${pathSegment(id)}/transfer`, { caller_id: callerId });

export const closePack = (id: number) => apiPost<unknown>(`/staff/packs/${pathSegment(id)}/close`);

export interface ArchiveFilter {
  reason?: ArchiveReason | null;
  due?: boolean;
}

export const getArchive = (filter: ArchiveFilter = {}, cursor: string | null = null) =>
  getAs("archivePage", "/staff/archive", { reason: filter.reason, due: filter.due ? true : null, cursor });

export interface AlertsFilter {
  state: string;
  caller_id?: number | null;
}

export const listAlerts = (filter: AlertsFilter) =>
  getAs("staffAlerts", "/staff/alerts", { state: filter.state, caller_id: filter.caller_id });

export const resolveAlert = (id: number, action: "ok" | "pause" | "block") =>
  apiPost<unknown>(`/staff/alerts/${pathSegment(id)}/resolve`, { action });

export const listAdmins = () => getAs("botAdmins", "/staff/admins");

export const addAdmin = (telegram: string) => postAs("botAdmin", "/staff/admins", { telegram });

export const disableAdmin = (username: string) => apiPost<unknown>(`/staff/admins/${pathSegment(username)}/disable`);

// `phone` in E.164.
export const searchStaff = (phone: string, signal?: AbortSignal) => getAs("staffSearch", "/staff/search", { phone }, undefined, signal);

// ---------------------------------------------------------------------------
// Import files (inside the shell only)

export interface PickedImportFile {
  path: string;
  fileName: string;
  sizeBytes: number;
}

// The shell's file dialog; null when the user closed it without a file.
export async function pickImportFile(): Promise<PickedImportFile | null> {
  return shellAs("pickedImportFile", "pick_import_file", {});
}

// Uploads the picked file to the server's staging area; answers the server's
// status and body as the shell received them.
export async function stageImportFile(path: string, fileName: string): Promise<unknown> {
  return invokeNative("import_stage", { path, fileName });
}
