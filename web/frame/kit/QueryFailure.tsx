import { hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { CloudOff, RotateCw } from "lucide-react";
import { useCallback, useLayoutEffect, useRef, useState, type ElementType } from "react";
import { failureTitle } from "../../lib/apiError";
import { busyLabel, ButtonIcon, ButtonRoot } from "./Button";
import { EmptyState, type EmptyStateSize } from "./EmptyState";

// What the failure rules need of a query of the query layer.
export interface FailureSource {
  data: unknown;
  error: unknown;
  fetchStatus?: "fetching" | "paused" | "idle";
}

// A query without data clears its error the moment it is asked again, which
// would swap the failure for loading placeholders until the answer comes. The
// failure seen before stays while that fetch runs; data or a settled fetch
// without an error ends it.
export function heldFailure(query: FailureSource, previous: unknown): unknown {
  if (query.error !== null && query.error !== undefined) return query.error;
  const asking = query.fetchStatus === "fetching" || query.fetchStatus === "paused";
  return query.data === undefined && asking ? previous : null;
}

// Each query's failure, held through its refetches; null where there is none.
export function useHeldFailures(queries: readonly FailureSource[]): unknown[] {
  const [held, setHeld] = useState<readonly unknown[]>([]);
  const next = queries.map((query, i) => heldFailure(query, held[i] ?? null));
  if (next.length !== held.length || next.some((failure, i) => failure !== held[i])) setHeld(next);
  return next;
}

// One query's failure, held through its refetches like `useHeldFailures`, and known from the
// first render: a page opened on a query that has already failed (the navigation's badges ask
// for some pages' data too) asks again as it mounts, and that fetch clears the error before the
// page has seen it. Another key starts from what the cache knows of that key.
export function useKnownFailure(query: FailureSource, queryKey: QueryKey): unknown {
  const client = useQueryClient();
  const key = hashKey(queryKey);
  const cached = () => client.getQueryState(queryKey)?.error ?? null;
  const [held, setHeld] = useState<{ key: string; failure: unknown }>(() => ({ key, failure: cached() }));
  const failure = heldFailure(query, held.key === key ? held.failure : cached());
  if (held.key !== key || held.failure !== failure) setHeld({ key, failure });
  return failure;
}

// Runs the reloads together; busy until every one has settled.
export function useRetry(reloads: readonly (() => Promise<unknown>)[]): { retry: () => void; retrying: boolean } {
  const [retrying, setRetrying] = useState(false);
  const latest = useRef(reloads);
  useLayoutEffect(() => {
    latest.current = reloads;
  });
  const retry = useCallback(() => {
    setRetrying(true);
    void Promise.allSettled(latest.current.map((reload) => reload())).finally(() => setRetrying(false));
  }, []);
  return { retry, retrying };
}

export interface QueryFailureProps {
  error: unknown;
  onRetry: () => void;
  // While the retry runs the button reads "Минутку…" and cannot be pressed.
  busy: boolean;
  fallback: string;
  // False for a view that names only its own fallback besides a slow server and no connection.
  ownSentence?: boolean;
  icon?: ElementType;
  size?: EmptyStateSize;
  variant?: "card" | "ghost";
  className?: string;
}

// A load that failed with nothing to show: the failure and "Повторить".
export function QueryFailure({
  error,
  onRetry,
  busy,
  fallback,
  ownSentence = true,
  icon = CloudOff,
  size = "md",
  variant,
  className,
}: QueryFailureProps) {
  return (
    <EmptyState
      size={size}
      variant={variant}
      icon={icon}
      className={className}
      title={failureTitle(error, fallback, { ownSentence })}
      action={
        <ButtonRoot variant="neutral" mode="stroke" size="small" busy={busy} onClick={onRetry}>
          <ButtonIcon as={RotateCw} />
          {busy ? busyLabel : "Повторить"}
        </ButtonRoot>
      }
    />
  );
}
