import { QueryClientProvider, QueryObserver, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installDemoServer, type ApiCall } from "../apiClient";
import { ApiError } from "../apiError";
import { createQueryClient } from "./client";
import { meQuery } from "./identity";
import { queryKeys } from "./keys";
import { methodsQuery, overviewQuery, systemQuery, useCancelCampaign, useTelegramSchedule } from "./runState";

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
async function settle<T>(promise: Promise<T>): Promise<T | unknown> {
  const outcome = promise.catch((e: unknown) => e);
  await vi.advanceTimersByTimeAsync(60000);
  return outcome;
}

// Keeps a query on screen, so that invalidating it refetches it.
function watch(observer: { subscribe(listener: () => void): () => void }) {
  return observer.subscribe(() => {});
}

describe("the sign-in rule", () => {
  it("re-checks me after a 401 of any other query, methods included, and of a mutation", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    script = (call) => {
      if (call.path === "/me") return { name: "Анна", role: "owner", key_id: 1, legacy: false };
      throw new ApiError(401, "Invalid bearer token", "unauthorized");
    };
    const stop = watch(new QueryObserver(client, meQuery()));
    await vi.advanceTimersByTimeAsync(10);
    expect(callsTo("/me")).toBe(1);

    await settle(client.fetchQuery(overviewQuery()));
    await settle(client.fetchQuery(methodsQuery()));
    await vi.advanceTimersByTimeAsync(10);
    expect(callsTo("/me")).toBe(3);

    const { result } = renderHook(() => useCancelCampaign(), { wrapper: providerOf(client) });
    await settle(result.current.mutateAsync(4));
    await vi.advanceTimersByTimeAsync(10);
    expect(callsTo("/me")).toBe(4);
    stop();
  });

  it("does not loop on a 401 of me itself", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    script = () => {
      throw new ApiError(401, "Invalid bearer token", "unauthorized");
    };
    const stop = watch(new QueryObserver(client, meQuery()));
    await vi.advanceTimersByTimeAsync(60000);
    expect(callsTo("/me")).toBe(1);
    stop();
  });
});

describe("retries", () => {
  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number, number]>([
    ["me after 403", (c) => c.fetchQuery(meQuery()), "/me", 403, 1],
    ["me after 500", (c) => c.fetchQuery(meQuery()), "/me", 500, 2],
    ["overview after 404", (c) => c.fetchQuery(overviewQuery()), "/overview", 404, 2],
    ["system after 500", (c) => c.fetchQuery(systemQuery()), "/system/status", 500, 2],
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

  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number]>([
    ["overview", (c) => c.fetchQuery(overviewQuery()), "/overview", 2],
    ["me", (c) => c.fetchQuery(meQuery()), "/me", 2],
  ])("a wrong-shaped answer of %s fails like any failure: %s tried %i times", async (_, fetchIt, path, tries) => {
    vi.useFakeTimers();
    const client = createQueryClient();
    script = () => ({ items: null });
    const failure = await settle(fetchIt(client));
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ code: "bad_answer", message: "Сервер ответил непонятно — попробуйте ещё раз" });
    expect(callsTo(path)).toBe(tries);
  });

  it("never retries a mutation", async () => {
    const client = createQueryClient();
    script = () => {
      throw new ApiError(503, "x");
    };
    const { result } = renderHook(() => useTelegramSchedule(), { wrapper: providerOf(client) });
    await expect(result.current.mutateAsync(true)).rejects.toBeInstanceOf(ApiError);
    expect(callsTo("/telegram/runtime/schedule")).toBe(1);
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

const runState = [
  "overview",
  "telegram-status",
  "methods",
  "campaigns",
  "pipeline,all",
  "pipeline,telegram",
  "places-overview",
  "places-targets",
];

describe("mutations", () => {
  // Each runs once answered and once failed: the invalidations follow either way.
  it.each<[string, (client: QueryClient) => Promise<unknown>, string[]]>([
    ["switch the Dukhless method", (c) => run(c, () => useTelegramSchedule(), false), runState],
    ["cancel a launch", (c) => run(c, () => useCancelCampaign(), 7001), runState],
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

  it("a run-state change ends with its own request, not with the refetches it starts", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    script = () => ({});
    await settle(client.fetchQuery(overviewQuery()));
    const stop = watch(new QueryObserver(client, overviewQuery()));
    // The refetch never answers; the refused request must still be reported.
    script = (call) => {
      if (call.method === "GET") return hang;
      throw new ApiError(0, "offline", "offline");
    };
    let outcome = "running";
    void run(client, () => useTelegramSchedule(), false).then(
      () => (outcome = "answered"),
      () => (outcome = "failed"),
    );
    await vi.advanceTimersByTimeAsync(0);
    expect(outcome).toBe("failed");
    expect(client.getQueryState(queryKeys.overview())?.fetchStatus).toBe("fetching");
    stop();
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
