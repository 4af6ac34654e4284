import type { GenericSchema, InferOutput } from "valibot";
import { apiGet, apiPost, demoActive, proxyBase, type ApiOptions, type QueryObject } from "./apiClient";
import { invokeNative, isNativeShell } from "./bridge";
import { exportDownloadName, offerDownload } from "./browserDownload";
import type { ArchiveReason, MethodCode, SettingsView } from "./records";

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

export function postAs<K extends RecordName>(
  name: K,
  path: string,
  body?: unknown,
  options?: Omit<ApiOptions, "body">,
): Promise<RecordOf<K>> {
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

// A save inside the shell is done only when it answers where the file went.
async function savedPathOf(command: string, args: Record<string, unknown>): Promise<string> {
  const path = await shellAs("savedPath", command, args);
  if (path === "") throw new Error(`${command} answered no path`);
  return path;
}

// Answers the saved path inside the shell, null in a browser (the browser saves).
export async function downloadExportFile(exportId: string, fileName: string, title: string | null): Promise<string | null> {
  if (isNativeShell()) {
    return savedPathOf("export_download", { exportId, fileName, saveAs: title });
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
    return savedPathOf("export_save_local", { fileName, bytes: Array.from(bytes) });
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
// Identity

export const getMe = () => getAs("currentUser", "/me", undefined, 15000);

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
// Datasets and launches

export const listCampaigns = (cursor: string | null = null, limit = 50) => getAs("campaignPage", "/campaigns", { cursor, limit });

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

// ---------------------------------------------------------------------------
// Birthdays and staff: the navigation counts them too; the other staff
// endpoints are the staff feature's.

export const getBirthdayCalendar = (days = 7) => getAs("birthdayCalendar", "/birthdays/calendar", { days });

export const getStaffOverview = () => getAs("staffOverview", "/staff/overview");

// Request parameters of the staff endpoints (the cache keys name them).

export type TouchKind = "talk" | "all";

export interface PacksFilter {
  caller_id?: number | null;
  pool?: boolean;
}

export interface ArchiveFilter {
  reason?: ArchiveReason | null;
  due?: boolean;
}

export interface AlertsFilter {
  state: string;
  caller_id?: number | null;
}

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
