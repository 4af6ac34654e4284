import { useSyncExternalStore } from "react";
import { ApiError, connectionKind } from "../../lib/apiError";
import { formatTime } from "../../lib/format";
import { useHeldFailures } from "./QueryFailure";
import { useClock } from "./useClock";

// Data older than this, with nothing newer coming, is shown as stale.
export const staleAfterMs = 15000;
const recheckMs = 5000;

// What freshness needs of a query of the query layer.
export interface FreshnessQuery {
  data: unknown;
  error: unknown;
  status: "pending" | "error" | "success";
  fetchStatus?: "fetching" | "paused" | "idle";
  dataUpdatedAt: number;
}

export interface Freshness {
  stale: boolean;
  missing: boolean;
  error: unknown;
  // The latest update time among the queries with data; 0 without data.
  at: number;
  text: string;
  when: string;
}

const lowerFirst = (text: string) => text.charAt(0).toLowerCase() + text.slice(1);

function reason(error: unknown): string {
  switch (connectionKind(error)) {
    case "slow":
      return "сервер отвечает медленно";
    case "offline":
      return "нет связи";
    case "error":
      return lowerFirst((error as ApiError).message);
  }
}

// The decision itself. `visibleSince` counts as an update, so a computer
// waking from sleep gets the refetches' time before its data looks old.
export function judgeFreshness(queries: readonly FreshnessQuery[], now: number, visibleSince: number): Freshness {
  const withData = queries.filter((q) => q.data !== undefined);
  const hasData = withData.length > 0;
  const firstError = queries.find((q) => q.status === "error")?.error;
  const at = hasData ? Math.max(...withData.map((q) => q.dataUpdatedAt)) : 0;
  const fresh = withData.some((q) => q.status !== "error" && now - Math.max(q.dataUpdatedAt, visibleSince) <= staleAfterMs);
  const stale = hasData && !fresh;
  const missing = !hasData && firstError !== undefined;
  const error = stale || missing ? (firstError ?? new ApiError(0, "timeout", "timeout")) : null;
  const when = stale ? `данные на ${formatTime(at)}` : "";
  const text = stale ? `${reason(error)} · ${when}` : "";
  return { stale, missing, error, at, text, when };
}

// The moment the page last became visible; the page's start at first.
let visibleSince = Date.now();
const visibilityListeners = new Set<() => void>();

if (typeof document !== "undefined") {
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState !== "visible") return;
    visibleSince = Date.now();
    visibilityListeners.forEach((listener) => listener());
  });
}

function subscribeVisibility(listener: () => void): () => void {
  visibilityListeners.add(listener);
  return () => visibilityListeners.delete(listener);
}

const readVisibleSince = () => visibleSince;

// Whether one or more queries' data is fresh, stale or missing. Recomputed on
// every change of a query, against a clock read every 5 s while any has data
// (a render reads no clock of its own, so it stays pure). A query without
// data that is asked again keeps its failure meanwhile, so missing data stays
// missing instead of turning into placeholders for the length of the fetch.
export function useDataFreshness(queries: FreshnessQuery | readonly FreshnessQuery[]): Freshness {
  const list: readonly FreshnessQuery[] = Array.isArray(queries) ? queries : [queries as FreshnessQuery];
  const since = useSyncExternalStore(subscribeVisibility, readVisibleSince, readVisibleSince);
  const failures = useHeldFailures(list);
  const now = useClock(
    list.some((q) => q.data !== undefined),
    recheckMs,
  );
  const held = list.map((q, i): FreshnessQuery => {
    const failure = failures[i];
    return q.data === undefined && failure !== null && failure !== undefined ? { ...q, status: "error", error: failure } : q;
  });
  return judgeFreshness(held, now.getTime(), since);
}
