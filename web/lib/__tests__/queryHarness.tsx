import { QueryClientProvider, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { vi } from "vitest";
import type { ApiCall } from "../apiClient";
import { ApiError } from "../apiError";
import { createQueryClient } from "../queries/client";
import { queryKeys } from "../queries/keys";

// Query-hook tests: the server is the endpoint recorder, scripted per call
// through its `answer`.
export { hang, recordEndpointCalls } from "./endpointRecorder";
import type { EndpointRecorder } from "./endpointRecorder";

// Runs a query to its end, retries and back-offs included.
export async function settle(promise: Promise<unknown>): Promise<unknown> {
  const outcome = promise.catch((e: unknown) => e);
  await vi.advanceTimersByTimeAsync(60000);
  return outcome;
}

// Fails every call with `status`; 0 stands for no connection.
export function failingWith(status: number) {
  return () => {
    throw new ApiError(status, "x", status === 0 ? "offline" : null);
  };
}

// Runs a query on a fresh client under fake timers, the server answering
// with `answer`, to its end.
export async function settledFetch(
  server: EndpointRecorder,
  fetchIt: (client: QueryClient) => Promise<unknown>,
  answer: (call: ApiCall) => unknown,
): Promise<unknown> {
  vi.useFakeTimers();
  const client = createQueryClient();
  server.answer = answer;
  return settle(fetchIt(client));
}

export function providerOf(client: QueryClient) {
  return function Provider({ children }: { children: ReactNode }) {
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  };
}

// Runs a mutation hook once with `variables`.
export async function run<TVariables>(
  client: QueryClient,
  hook: () => { mutateAsync: (variables: TVariables) => Promise<unknown> },
  variables: TVariables,
): Promise<unknown> {
  const { result } = renderHook(hook, { wrapper: providerOf(client) });
  return result.current.mutateAsync(variables);
}

// Cached data of every area, so that a mutation is seen to refresh only its own.
const seeded: readonly QueryKey[] = [
  queryKeys.overview(),
  queryKeys.telegram(),
  queryKeys.methods(),
  queryKeys.campaigns(),
  queryKeys.pipeline(null),
  queryKeys.pipeline("telegram"),
  queryKeys.placesOverview(),
  queryKeys.placesTargets(),
  queryKeys.registry({}),
  queryKeys.accessKeys(),
  queryKeys.me(),
  queryKeys.staffOverview(),
  queryKeys.staffCallers(),
  queryKeys.staffCaller(10, "today"),
  queryKeys.staffCaller(11, "7d"),
  queryKeys.staffPacks({ pool: true }),
  queryKeys.staffAlerts({ state: "open" }),
  queryKeys.staffAdmins(),
  queryKeys.staffArchive({}),
  queryKeys.staffTouches(10, "all"),
  queryKeys.staffSearch("+79123456789"),
  queryKeys.staffPreview({ source: { kind: "dataset", dataset_id: 1 }, caller_ids: [] }),
];

// The keys a run-state change refreshes, as `invalidatedBy` lists them.
export const runState = [
  "overview",
  "telegram-status",
  "methods",
  "campaigns",
  "pipeline,all",
  "pipeline,telegram",
  "places-overview",
  "places-targets",
];

// The keys a mutation left invalidated in a cache seeded with every area,
// the server answering or, when `outcome` is "failed", refusing.
export async function invalidatedBy(
  server: EndpointRecorder,
  mutate: (client: QueryClient) => Promise<unknown>,
  outcome: string,
): Promise<string[]> {
  const client = createQueryClient();
  for (const key of seeded) client.setQueryData(key, {});
  server.answer = () => {
    if (outcome === "failed") throw new ApiError(409, "conflict");
    return {};
  };
  await mutate(client).catch(() => {});
  return client
    .getQueryCache()
    .getAll()
    .filter((query) => query.state.isInvalidated)
    .map((query) => query.queryKey.join(","));
}
