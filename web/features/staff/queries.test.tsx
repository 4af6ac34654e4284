import { QueryClientProvider, QueryObserver, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installDemoServer, type ApiCall } from "../../lib/apiClient";
import { ApiError } from "../../lib/apiError";
import { sampleCallerDetail } from "../../lib/__tests__/recordSamples";
import { createQueryClient } from "../../lib/queries/client";
import { queryKeys } from "../../lib/queries/keys";
import {
  staffCallerQuery,
  staffSearchQuery,
  staffPreviewQuery,
  useAddAdmin,
  useBlockCaller,
  useCreatePacks,
  useResolveAlert,
  useTransferPack,
} from "./queries";

// The server, scripted per path: an answer, a failure, or no answer at all.
type Script = (call: ApiCall) => unknown;
let script: Script = () => null;
const hang = Symbol("hang");
let calls: ApiCall[] = [];

beforeEach(() => {
  calls = [];
  script = () => null;
  installDemoServer({
    active: () => true,
    answer: (call) => {
      calls.push(call);
      try {
        const answer = script(call);
        return answer === hang ? new Promise(() => {}) : Promise.resolve(answer);
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
  });
});

afterEach(() => {
  installDemoServer(null);
  vi.useRealTimers();
});

const callsTo = (path: string) => calls.filter((call) => call.path === path).length;

// Runs a query to its end, retries and back-offs included.
async function settle<T>(promise: Promise<T>): Promise<unknown> {
  const outcome = promise.catch((e: unknown) => e);
  await vi.advanceTimersByTimeAsync(60000);
  return outcome;
}

describe("retries", () => {
  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number, number]>([
    ["staff search after 409", (c) => c.query(staffSearchQuery("+79123456789")), "/staff/search", 409, 1],
    ["staff search offline", (c) => c.query(staffSearchQuery("+79123456789")), "/staff/search", 0, 2],
  ])("%s: %s tried %i times", async (_, fetchIt, path, status, tries) => {
    vi.useFakeTimers();
    const client = createQueryClient();
    script = () => {
      throw new ApiError(status, "x", status === 0 ? "offline" : null);
    };
    const failure = await settle(fetchIt(client));
    expect(failure).toBeInstanceOf(ApiError);
    expect(callsTo(path)).toBe(tries);
  });
});

function providerOf(client: QueryClient) {
  return function Provider({ children }: { children: ReactNode }) {
    return <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  };
}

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

const staffData = [
  "staff-overview",
  "staff-callers",
  "staff-caller,10,today",
  "staff-caller,11,7d",
  "staff-packs,[object Object]",
  "staff-alerts,[object Object]",
  "staff-admins",
  "staff-archive,[object Object]",
  "staff-touches,10,all",
];

describe("mutations", () => {
  // Each runs once answered and once failed: the invalidations follow either way.
  it.each<[string, (client: QueryClient) => Promise<unknown>, string[]]>([
    ["block a caller", (c) => run(c, () => useBlockCaller(), { id: 10 }), staffData],
    ["transfer a pack", (c) => run(c, () => useTransferPack(), { id: 100, callerId: null }), staffData],
    [
      "create packs",
      (c) =>
        run(c, () => useCreatePacks(), {
          request: { source: { kind: "dataset", dataset_id: 1 }, caller_ids: [], name: "n", reason: "r" },
          idempotencyKey: "arkvel-staff-x",
        }),
      staffData,
    ],
    ["resolve an alert", (c) => run(c, () => useResolveAlert(), { id: 600, action: "ok" as const }), staffData],
    ["add a bot admin", (c) => run(c, () => useAddAdmin(), "@boss"), staffData],
  ])("%s invalidates what it changed", async (_, mutate, expected) => {
    for (const outcome of ["answered", "failed"]) {
      const client = createQueryClient();
      for (const key of seeded) client.setQueryData(key, {});
      script = () => {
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

async function run<TVariables>(
  client: QueryClient,
  hook: () => { mutateAsync: (variables: TVariables) => Promise<unknown> },
  variables: TVariables,
): Promise<unknown> {
  const { result } = renderHook(hook, { wrapper: providerOf(client) });
  return result.current.mutateAsync(variables);
}

describe("queries waiting for a parameter", () => {
  it("hold 0 or the empty text in their keys and do not run", () => {
    expect(staffCallerQuery(null, "today")).toMatchObject({ queryKey: ["staff-caller", 0, "today"], enabled: false });
    expect(staffSearchQuery("")).toMatchObject({ queryKey: ["staff-search", ""], enabled: false });
    expect(staffPreviewQuery(null)).toMatchObject({ queryKey: ["staff-pack-preview", 0], enabled: false });
  });
});

describe("keep-previous", () => {
  it("keeps a caller's numbers for another period, never for another caller", async () => {
    const client = createQueryClient();
    const detail = sampleCallerDetail(10);
    script = (call) => (call.options.query?.period === "today" ? detail : hang);
    const observer = new QueryObserver(client, staffCallerQuery(10, "today"));
    const stop = observer.subscribe(() => {});
    await vi.waitFor(() => expect(observer.getCurrentResult().data).toEqual(detail));

    observer.setOptions(staffCallerQuery(10, "7d"));
    expect(observer.getCurrentResult()).toMatchObject({ data: { caller: { id: 10 } }, isPlaceholderData: true });
    observer.setOptions(staffCallerQuery(11, "7d"));
    expect(observer.getCurrentResult().data).toBeUndefined();
    stop();
  });
});

describe("cancellation", () => {
  it("hands the cache's signal to the cancellable calls", async () => {
    const client = createQueryClient();
    script = () => hang;
    void client.query(staffSearchQuery("+79123456789")).catch(() => {});
    await vi.waitFor(() => expect(calls).toHaveLength(1));
    const signal = calls[0]?.options.signal;
    expect(signal?.aborted).toBe(false);
    await client.cancelQueries({ queryKey: queryKeys.staffSearch("+79123456789") });
    expect(signal?.aborted).toBe(true);
  });
});
