import { InfiniteQueryObserver, QueryClientProvider, QueryObserver, type QueryClient, type QueryKey } from "@tanstack/react-query";
import { renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installDemoServer, type ApiCall } from "../apiClient";
import { ApiError } from "../apiError";
import type { PlaceEnrichment, PlaceEnrichmentMethod } from "../records";
import { sampleOrganization, samplePlaceEnrichment, sampleRegistrySummary } from "../__tests__/recordSamples";
import { createQueryClient } from "./client";
import { accessKeysQuery, meQuery, useCreateAccessKey, useRevokeAccessKey } from "./identity";
import { queryKeys } from "./keys";
import { enrichmentPollInterval, placeEnrichmentQuery, placesQuery, useCreateTarget, useEnrichPlace, usePlacesRobot } from "./places";
import { registryQuery, registrySummaryQuery } from "./registry";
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

    const { result } = renderHook(() => useRevokeAccessKey(), { wrapper: providerOf(client) });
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
    ["access keys after 404", (c) => c.fetchQuery(accessKeysQuery()), "/access-keys", 404, 1],
    ["overview after 404", (c) => c.fetchQuery(overviewQuery()), "/overview", 404, 2],
    ["system after 500", (c) => c.fetchQuery(systemQuery()), "/system/status", 500, 2],
    ["place lookup state after 404", (c) => c.fetchQuery(placeEnrichmentQuery(7)), "/places/7/enrichment", 404, 1],
    ["place lookup state after 503", (c) => c.fetchQuery(placeEnrichmentQuery(7)), "/places/7/enrichment", 503, 3],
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
    ["place lookup state", (c) => c.fetchQuery(placeEnrichmentQuery(7)), "/places/7/enrichment", 3],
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
    ["create an access key", (c) => run(c, () => useCreateAccessKey(), "Склад"), ["access-keys"]],
    ["revoke an access key", (c) => run(c, () => useRevokeAccessKey(), 4), ["access-keys"]],
    ["switch the Dukhless method", (c) => run(c, () => useTelegramSchedule(), false), runState],
    ["cancel a launch", (c) => run(c, () => useCancelCampaign(), 7001), runState],
    ["start the places robot", (c) => run(c, () => usePlacesRobot(), true), runState],
    [
      "create a collection target",
      (c) => run(c, () => useCreateTarget(), { cityCode: "msk", businessTypeCode: "school", idempotencyKey: "k" }),
      runState,
    ],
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

  it("puts the answer of a place lookup into the place's lookup state", async () => {
    const client = createQueryClient();
    const enrichment = samplePlaceEnrichment({ place_id: 7, methods: [] });
    script = () => enrichment;
    await run(client, () => useEnrichPlace(7), "bothub");
    expect(client.getQueryData(queryKeys.placeEnrichment(7))).toEqual(enrichment);
    expect(calls[0]).toMatchObject({ method: "POST", path: "/places/7/enrich", options: { body: { method_code: "bothub" } } });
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
  it("hold 0, a target-0 filter or the empty text in their keys and do not run", () => {
    expect(placeEnrichmentQuery(undefined)).toMatchObject({ queryKey: ["place-enrichment", 0], enabled: false });
    expect(placesQuery(null)).toMatchObject({ queryKey: ["places", { target_id: 0 }], enabled: false });
  });
});

describe("keep-previous", () => {
  it("keeps the summary of the previous filter while the new one loads, but not the register rows", async () => {
    const client = createQueryClient();
    const oldSummary = sampleRegistrySummary({ total: 5 });
    script = (call) =>
      call.options.query?.q === "new"
        ? hang
        : call.path === "/registry"
          ? { items: [sampleOrganization({ id: 1 })], next_cursor: null }
          : oldSummary;

    const summary = new QueryObserver(client, registrySummaryQuery({ q: "old" }));
    const rows = new InfiniteQueryObserver(client, registryQuery({ q: "old" }));
    const stops = [summary.subscribe(() => {}), rows.subscribe(() => {})];
    await vi.waitFor(() => expect(summary.getCurrentResult().data).toEqual(oldSummary));
    await vi.waitFor(() => expect(rows.getCurrentResult().data?.pages).toHaveLength(1));

    summary.setOptions(registrySummaryQuery({ q: "new" }));
    rows.setOptions(registryQuery({ q: "new" }));
    expect(summary.getCurrentResult()).toMatchObject({ data: { total: 5 }, isPlaceholderData: true });
    expect(rows.getCurrentResult().data).toBeUndefined();
    stops.forEach((stop) => stop());
  });
});

describe("enrichmentPollInterval", () => {
  const now = Date.parse("2025-03-05T10:00:00Z");
  const method = (state: string, eta_at: string | null = null) => ({ state, eta_at }) as PlaceEnrichmentMethod;
  const enrichment = (...methods: PlaceEnrichmentMethod[]) => ({ methods }) as PlaceEnrichment;

  it.each<[string, PlaceEnrichment | undefined, number | null]>([
    ["no data", undefined, null],
    ["nothing moving", enrichment(method("found"), method("no_data")), null],
    ["running", enrichment(method("found"), method("running")), 3000],
    ["queued, answer far off", enrichment(method("queued", "2025-03-05T10:05:00.001Z")), 60000],
    ["queued, answer within 5 minutes", enrichment(method("queued", "2025-03-05T10:05:00Z")), 3000],
    ["queued without a time", enrichment(method("queued")), 3000],
    ["queued, due in 10 minutes", enrichment(method("queued", "2025-03-05T10:10:00Z")), 60000],
    ["queued, due in 4 minutes", enrichment(method("queued", "2025-03-05T10:04:00Z")), 3000],
    ["waiting for the head's INN", enrichment(method("waiting_head_inn")), 5000],
    ["the smallest wins", enrichment(method("queued", "2025-03-06T10:00:00Z"), method("waiting_head_inn")), 5000],
  ])("%s → %s", (_, data, interval) => {
    expect(enrichmentPollInterval(data, now)).toBe(interval);
  });
});
