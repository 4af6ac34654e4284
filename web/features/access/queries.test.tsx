import { QueryClientProvider, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/apiError";
import { recordEndpointCalls } from "../../lib/__tests__/endpointRecorder";
import { createQueryClient } from "../../lib/queries/client";
import { queryKeys } from "../../lib/queries/keys";
import { accessKeysQuery, useCreateAccessKey, useRevokeAccessKey } from "./queries";

const recorder = recordEndpointCalls();
const callsTo = (path: string) => recorder.calls.filter((call) => call.path === path).length;

function providerOf(client: QueryClient) {
  return function Provider({ children }: { children: ReactNode }) {
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  };
}

async function run<TVariables>(
  client: QueryClient,
  hook: () => { mutateAsync: (variables: TVariables) => Promise<unknown> },
  variables: TVariables,
): Promise<unknown> {
  const { result } = renderHook(hook, { wrapper: providerOf(client) });
  return result.current.mutateAsync(variables);
}

describe("the key list", () => {
  it("is not asked again after a 404", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    recorder.answer = () => {
      throw new ApiError(404, "x", null);
    };
    const outcome = client.query(accessKeysQuery()).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(60000);
    expect(await outcome).toBeInstanceOf(ApiError);
    expect(callsTo("/access-keys")).toBe(1);
  });
});

// Cached data of every kind, so that a mutation shows it refreshes only its own.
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

describe("key mutations", () => {
  // Each runs once answered and once failed: the invalidations follow either way.
  it.each<[string, (client: QueryClient) => Promise<unknown>, string[]]>([
    ["create an access key", (c) => run(c, () => useCreateAccessKey(), "Склад"), ["access-keys"]],
    ["revoke an access key", (c) => run(c, () => useRevokeAccessKey(), 4), ["access-keys"]],
  ])("%s invalidates what it changed", async (_, mutate, expected) => {
    for (const outcome of ["answered", "failed"]) {
      const client = createQueryClient();
      for (const key of seeded) client.setQueryData(key, {});
      recorder.answer = () => {
        if (outcome === "failed") throw new ApiError(409, "conflict");
        return {};
      };
      await mutate(client).catch(() => {});
      const invalidated = client
        .getQueryCache()
        .getAll()
        .filter((query) => query.state.isInvalidated)
        .map((query) => query.queryKey.join(","));
      expect(invalidated.sort(), outcome).toEqual([...expected].sort());
    }
  });
});
