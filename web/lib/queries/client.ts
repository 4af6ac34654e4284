import {
  MutationCache,
  QueryCache,
  QueryClient,
  type DefaultError,
  type DefaultedQueryObserverOptions,
  type Query,
  type QueryKey,
  type QueryObserverOptions,
} from "@tanstack/react-query";
import { ApiError, isTooLargeAnswer } from "../apiError";
import { freshMs, queryKeys } from "./keys";

const isUnauthorized = (error: unknown) => error instanceof ApiError && error.status === 401;

const isClientError = (error: unknown) => error instanceof ApiError && error.status >= 400 && error.status <= 499;

// Retry rules: a count of failures so far (0 at the first) and the failure.
// An answer refused for its size is never asked again: the refusal already
// cost a parse of megabytes, and the same answer would cost it again.

// Every query unless it says otherwise: one more try.
export function retryOnce(failureCount: number, error: unknown): boolean {
  return !isTooLargeAnswer(error) && failureCount < 1;
}

// Identity, access keys and staff: a refusal stays a refusal.
export function noRetryOnClientError(failureCount: number, error: unknown): boolean {
  return !isClientError(error) && retryOnce(failureCount, error);
}

// A place's lookup state: a missing place is final, anything else gets two more tries.
export function placeLookupRetry(failureCount: number, error: unknown): boolean {
  return !(error instanceof ApiError && error.status === 404) && !isTooLargeAnswer(error) && failureCount < 2;
}

// Every observer's options pass through here, whatever query they come from: the one place where
// every query learns to stop asking by itself once its last answer was refused for its size, by
// polling, on the window's focus or on reconnecting. The same answer would cost the same parse of
// megabytes each time; «Повторить» (a refetch) or a new mount still asks, and a good answer
// clears the refusal, so the query goes on as before.
class PollingQueryClient extends QueryClient {
  override defaultQueryOptions<
    TQueryFnData = unknown,
    TError = DefaultError,
    TData = TQueryFnData,
    TQueryData = TQueryFnData,
    TQueryKey extends QueryKey = QueryKey,
    TPageParam = never,
  >(
    options:
      | QueryObserverOptions<TQueryFnData, TError, TData, TQueryData, TQueryKey, TPageParam>
      | DefaultedQueryObserverOptions<TQueryFnData, TError, TData, TQueryData, TQueryKey>,
  ): DefaultedQueryObserverOptions<TQueryFnData, TError, TData, TQueryData, TQueryKey> {
    const defaulted = super.defaultQueryOptions(options);
    if (options._defaulted) return defaulted;
    const { refetchInterval: interval, refetchOnWindowFocus: onFocus, refetchOnReconnect: onReconnect } = defaulted;
    return {
      ...defaulted,
      refetchInterval:
        interval === undefined || interval === false
          ? interval
          : (query) => !isTooLargeAnswer(query.state.error) && (typeof interval === "function" ? interval(query) : interval),
      refetchOnWindowFocus: (query) =>
        !isTooLargeAnswer(query.state.error) && (typeof onFocus === "function" ? onFocus(query) : (onFocus ?? true)),
      refetchOnReconnect: (query) =>
        !isTooLargeAnswer(query.state.error) && (typeof onReconnect === "function" ? onReconnect(query) : onReconnect),
    };
  }
}

// The one query cache of a page load. A rejected key anywhere sends the
// sign-in gate to ask "me" again; a 401 of "me" itself is the gate's own
// business, and comparing the whole first element keeps "methods" out of it.
export function createQueryClient(): QueryClient {
  const recheckMe = () => client.invalidateQueries({ queryKey: queryKeys.me(), exact: true }, { cancelRefetch: false });
  const client: QueryClient = new PollingQueryClient({
    queryCache: new QueryCache({
      onError: (error, query) => {
        if (isUnauthorized(error) && query.queryKey[0] !== queryKeys.me()[0]) void recheckMe();
      },
    }),
    mutationCache: new MutationCache({
      onError: (error) => {
        if (isUnauthorized(error)) void recheckMe();
      },
    }),
    defaultOptions: {
      queries: { retry: retryOnce, refetchOnWindowFocus: true, staleTime: freshMs.default },
      mutations: { retry: false },
    },
  });
  return client;
}

const runStateKeys: readonly QueryKey[] = [
  queryKeys.overview(),
  queryKeys.telegram(),
  queryKeys.methods(),
  queryKeys.campaigns(),
  queryKeys.pipelineAll(),
  queryKeys.placesOverview(),
  queryKeys.placesTargets(),
];

// After anything that changes what runs: launches, the Dukhless schedule,
// the places robot and its targets.
export async function invalidateRunState(client: QueryClient): Promise<void> {
  await Promise.all(runStateKeys.map((queryKey) => client.invalidateQueries({ queryKey })));
}

const notStaffData = new Set<string>([queryKeys.staffPreview(null)[0], queryKeys.staffSearch(null)[0]]);

// Staff data: every "staff-" query except a pending pack preview and a phone search.
export function isStaffQuery(query: Pick<Query, "queryKey">): boolean {
  const [name] = query.queryKey;
  return typeof name === "string" && name.startsWith("staff-") && !notStaffData.has(name);
}

export async function invalidateStaff(client: QueryClient): Promise<void> {
  await client.invalidateQueries({ predicate: isStaffQuery });
}
