import { ApiError } from "../../lib/apiError";
import { companiesCount, formatDayMonth, formatEta, headsCount, moreThanAYear } from "../../lib/format";
import type { LaunchRequest } from "../../lib/launchEvents";
import type { CampaignPreview, CampaignState, DatasetFilter, LookupMethod, MethodCode } from "../../lib/records";
import { canonicalJson, cyrb53 } from "../../lib/stableKey";
import { botHubStatus } from "../../lib/vocab";

// The launch dialog's rules, apart from drawing.

export const methodNames: Record<MethodCode, string> = { telegram: "Духлес", bothub: "BotHub" };
export const methodPages: Record<MethodCode, string> = { telegram: "/dyxless", bothub: "/bothub" };
export const otherMethod = (method: MethodCode): MethodCode => (method === "telegram" ? "bothub" : "telegram");

const twoDigits = (n: number) => String(n).padStart(2, "0");

// The local date as eight digits.
export const dayStamp = (now: Date) => `${now.getFullYear()}${twoDigits(now.getMonth() + 1)}${twoDigits(now.getDate())}`;

// Company ids without repeats, ascending as numbers.
export function distinctIds(ids: readonly number[]): number[] {
  return [...new Set(ids)].sort((a, b) => a - b);
}

const hasIds = (request: LaunchRequest) => (request.organizationIds?.length ?? 0) > 0;

// The key that makes a repeated build answer the same dataset: the same
// companies or the same filter on the same day give the same key.
export function launchKey(request: LaunchRequest, now: Date): string {
  const date = dayStamp(now);
  if (hasIds(request)) {
    const ids = distinctIds(request.organizationIds ?? []);
    return `arkvel-ids-${ids.length}-${cyrb53(ids.join(","))}-${date}`;
  }
  return `arkvel-filter-${cyrb53(canonicalJson(request.filter ?? {}))}-${date}`;
}

// A failed snapshot is built anew under a key of its own.
export const retryKey = (key: string, retry: number) => (retry > 0 ? `${key}-r${retry}` : key);

export function launchName(request: LaunchRequest, now: Date): string {
  const suggested = request.suggestedName?.trim() ?? "";
  if (suggested !== "") return suggested;
  const count = request.count ?? 0;
  if (count > 0) return `${companiesCount(count)} · ${formatDayMonth(now)}`;
  return `Запуск · ${formatDayMonth(now)}`;
}

export function datasetFilterOf(request: LaunchRequest): DatasetFilter {
  if (hasIds(request)) return { organization_ids: request.organizationIds ?? [] };
  return request.filter ?? {};
}

// What a failed dataset request says: the sentence of a lost connection, a
// full disk or a restarting server; anything else is a plain failure.
export function datasetFailureText(failure: unknown): string {
  if (failure instanceof ApiError && (failure.status === 0 || /мало места|перезапускается/.test(failure.message))) {
    return failure.message;
  }
  return "Не удалось собрать базу";
}

export const needsLargeConfirmation = (failure: unknown) =>
  failure instanceof ApiError && `${failure.code ?? ""} ${failure.detail}`.toLowerCase().includes("large_launch_confirmation_required");

// A queue answer that may have been lost on the way while the server queued.
export const mayHaveQueued = (failure: unknown) =>
  failure instanceof ApiError && !failure.cancelled && (failure.status === 0 || failure.status === 409 || failure.status >= 500);

// A launch the server runs or has run.
export const isLiveState = (state: CampaignState | null) =>
  state !== null && state !== "draft" && state !== "cancelled" && state !== "failed";

// A draft the server will never run: it has to be made anew.
export const isDeadState = (state: CampaignState | null) => state === "cancelled" || state === "failed";

type MethodRecord = Pick<LookupMethod, "enabled" | "state"> | null | undefined;

export function methodOff(method: MethodCode, record: MethodRecord): boolean {
  if (!record) return false;
  if (method === "telegram") return !record.enabled;
  return !record.enabled || record.state === "disabled";
}

const decimal = (text: string | null | undefined): number | null => {
  if (text === null || text === undefined || text.trim() === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
};

export function botHubBlocked(record: Parameters<typeof botHubStatus>[0] | null | undefined, preview: CampaignPreview | null): boolean {
  if (record && botHubStatus(record).blocked) return true;
  const balance = decimal(preview?.balance);
  return balance !== null && balance <= 0;
}

export interface CanLaunchInput {
  launchPhase: "idle" | "confirm-large" | "running" | "error" | "done";
  preview: CampaignPreview | null;
  methodIsOff: boolean;
  blocked: boolean;
  datasetReady: boolean;
}

export function canLaunch(input: CanLaunchInput): boolean {
  if (input.launchPhase === "done" || input.launchPhase === "running" || input.launchPhase === "confirm-large") return false;
  const preview = input.preview;
  if (!preview || !preview.method_enabled || preview.remaining_people <= 0) return false;
  return !input.methodIsOff && !input.blocked && input.datasetReady;
}

// When the launch would end, or null when nothing says.
export function finishText(preview: CampaignPreview, now: Date): string | null {
  const moment = preview.estimated_finish_at
    ? preview.estimated_finish_at
    : preview.estimated_seconds > 0
      ? new Date(now.getTime() + preview.estimated_seconds * 1000)
      : null;
  if (moment === null) return null;
  const eta = formatEta(moment, now);
  return eta === moreThanAYear ? "займёт больше года" : `закончит ${eta}`;
}

export function largeLaunchText(preview: CampaignPreview, method: MethodCode, now: Date): string {
  let text = `Большой запуск: ${headsCount(preview.remaining_people)}`;
  if (method === "telegram" && preview.estimated_finish_at) {
    const eta = formatEta(preview.estimated_finish_at, now, false);
    text += eta === moreThanAYear ? ", займёт больше года" : `, займёт до ${eta}`;
  }
  return `${text}. Запустить?`;
}

// How many of the remaining heads the balance pays for, when it does not pay
// for all of them; null when it does or nothing is known.
export function affordableHeads(preview: CampaignPreview): number | null {
  const cost = decimal(preview.estimated_cost);
  const balance = decimal(preview.balance);
  const remaining = preview.remaining_people;
  if (cost === null || balance === null || remaining <= 0 || cost <= balance) return null;
  return Math.max(0, Math.floor(balance / (cost / remaining)));
}
