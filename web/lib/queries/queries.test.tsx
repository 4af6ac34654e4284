import { focusManager, InfiniteQueryObserver, onlineManager, QueryObserver, type QueryClient } from "@tanstack/react-query";
import { renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ApiError, isTooLargeAnswer, tooLargeAnswerError } from "../apiError";
import { listBound } from "../schemas/base";
import {
  failingWith,
  hang,
  invalidatedBy,
  providerOf,
  recordEndpointCalls,
  run,
  runState,
  settle,
  settledFetch,
} from "../__tests__/queryHarness";
import { datasetsQuery } from "../../features/datasets";
import { createQueryClient } from "./client";
import { meQuery } from "./identity";
import { queryKeys } from "./keys";
import { reviewsQuery } from "./reviews";
import { methodsQuery, overviewQuery, systemQuery, useCancelCampaign, useTelegramSchedule } from "./runState";

const server = recordEndpointCalls();

// Keeps a query on screen, so that invalidating it refetches it.
function watch(observer: { subscribe(listener: () => void): () => void }) {
  return observer.subscribe(() => {});
}

describe("the sign-in rule", () => {
  it("re-checks me after a 401 of any other query, methods included, and of a mutation", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    server.answer = (call) => {
      if (call.path === "/me") return { name: "Анна", role: "owner", key_id: 1, legacy: false };
      throw new ApiError(401, "Invalid bearer token", "unauthorized");
    };
    const stop = watch(new QueryObserver(client, meQuery()));
    await vi.advanceTimersByTimeAsync(10);
    expect(server.callsTo("/me")).toBe(1);

    await settle(client.query(overviewQuery()));
    await settle(client.query(methodsQuery()));
    await vi.advanceTimersByTimeAsync(10);
    expect(server.callsTo("/me")).toBe(3);

    const { result } = renderHook(() => useCancelCampaign(), { wrapper: providerOf(client) });
    await settle(result.current.mutateAsync(4));
    await vi.advanceTimersByTimeAsync(10);
    expect(server.callsTo("/me")).toBe(4);
    stop();
  });

  it("does not loop on a 401 of me itself", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    server.answer = () => {
      throw new ApiError(401, "Invalid bearer token", "unauthorized");
    };
    const stop = watch(new QueryObserver(client, meQuery()));
    await vi.advanceTimersByTimeAsync(60000);
    expect(server.callsTo("/me")).toBe(1);
    stop();
  });
});

describe("retries", () => {
  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number, number]>([
    ["me after 403", (c) => c.query(meQuery()), "/me", 403, 1],
    ["me after 500", (c) => c.query(meQuery()), "/me", 500, 2],
    ["overview after 404", (c) => c.query(overviewQuery()), "/overview", 404, 2],
    ["system after 500", (c) => c.query(systemQuery()), "/system/status", 500, 2],
  ])("%s: %s tried %i times", async (_, fetchIt, path, status, tries) => {
    const failure = await settledFetch(server, fetchIt, failingWith(status));
    expect(failure).toBeInstanceOf(ApiError);
    expect(server.callsTo(path)).toBe(tries);
  });

  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number]>([
    ["overview", (c) => c.query(overviewQuery()), "/overview", 2],
    ["me", (c) => c.query(meQuery()), "/me", 2],
  ])("a wrong-shaped answer of %s fails like any failure: %s tried %i times", async (_, fetchIt, path, tries) => {
    const failure = await settledFetch(server, fetchIt, () => ({ items: null }));
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ code: "bad_answer", message: "Сервер ответил непонятно — попробуйте ещё раз" });
    expect(server.callsTo(path)).toBe(tries);
  });

  // The rows of a list `length` long, each of the wrong shape: a check that read one would fail on it.
  const unreadRows = (length: number) => Array.from({ length }, () => null);
  const bodyTooLarge = () => {
    throw tooLargeAnswerError("GET /x: a body over 33554432 bytes");
  };

  it.each<[string, (client: QueryClient) => Promise<unknown>, string, () => unknown]>([
    ["overview, a body over the bound", (c) => c.query(overviewQuery()), "/overview", bodyTooLarge],
    ["me, a body over the bound", (c) => c.query(meQuery()), "/me", bodyTooLarge],
    ["methods, a list past the bound", (c) => c.query(methodsQuery()), "/methods", () => unreadRows(listBound + 1)],
    [
      "reviews, a page past the bound",
      (c) => c.infiniteQuery(reviewsQuery()),
      "/reviews",
      () => ({ items: unreadRows(100_000), next_cursor: null }),
    ],
  ])("an answer too large is not asked again: %s", async (_, fetchIt, path, answer) => {
    const failure = await settledFetch(server, fetchIt, answer);
    expect(failure).toMatchObject({ badAnswer: true, message: "Сервер ответил непонятно — попробуйте ещё раз" });
    expect(isTooLargeAnswer(failure)).toBe(true);
    expect(server.callsTo(path)).toBe(1);
  });

  it("never retries a mutation", async () => {
    const client = createQueryClient();
    server.answer = () => {
      throw new ApiError(503, "x");
    };
    const { result } = renderHook(() => useTelegramSchedule(), { wrapper: providerOf(client) });
    await expect(result.current.mutateAsync(true)).rejects.toBeInstanceOf(ApiError);
    expect(server.callsTo("/telegram/runtime/schedule")).toBe(1);
  });
});

describe("polling after a refusal for size", () => {
  type Polled = { refetch: () => Promise<unknown>; subscribe(listener: () => void): () => void };
  // Polled queries of each kind: a plain list, a page of rows, a status asked seldom.
  it.each<[string, (client: QueryClient) => Polled, string, number, () => unknown]>([
    ["methods", (c) => new QueryObserver(c, methodsQuery()), "/methods", 10000, () => []],
    ["datasets", (c) => new InfiniteQueryObserver(c, datasetsQuery()), "/datasets", 15000, () => ({ items: [], next_cursor: null })],
  ])("%s stops asking until «Повторить», then polls again after a good answer", async (_, observe, path, period, good) => {
    vi.useFakeTimers();
    const client = createQueryClient();
    let refused = false;
    server.answer = () => {
      if (refused) throw tooLargeAnswerError("GET: a body over 33554432 bytes");
      return good();
    };
    // Mounted, as the page's provider does: it hears the window's focus and the connection.
    client.mount();
    const observer = observe(client);
    const stop = watch(observer);
    await vi.advanceTimersByTimeAsync(period * 2 + 10);
    expect(server.callsTo(path)).toBe(3);

    refused = true;
    await vi.advanceTimersByTimeAsync(period);
    expect(server.callsTo(path)).toBe(4);
    await vi.advanceTimersByTimeAsync(period * 6);
    expect(server.callsTo(path), "asked again by polling after the refusal").toBe(4);
    // Nor when the window comes back to the front or the connection comes back.
    focusManager.setFocused(false);
    focusManager.setFocused(true);
    onlineManager.setOnline(false);
    onlineManager.setOnline(true);
    await vi.advanceTimersByTimeAsync(10);
    focusManager.setFocused(undefined);
    expect(server.callsTo(path), "asked again on focus or reconnecting after the refusal").toBe(4);

    // «Повторить» while the answer is still too large: asked once, then quiet again.
    await settle(observer.refetch());
    expect(server.callsTo(path)).toBe(5);
    await vi.advanceTimersByTimeAsync(period * 6);
    expect(server.callsTo(path)).toBe(5);

    refused = false;
    await observer.refetch();
    expect(server.callsTo(path)).toBe(6);
    await vi.advanceTimersByTimeAsync(period * 3 + 10);
    expect(server.callsTo(path), "polling resumed after a good answer").toBe(9);
    stop();
    client.unmount();
  });

  it("keeps polling through other failures", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    server.answer = failingWith(503);
    const stop = watch(new QueryObserver(client, methodsQuery()));
    await vi.advanceTimersByTimeAsync(60000);
    // Every period asks again, each ask with its one retry.
    expect(server.callsTo("/methods")).toBeGreaterThanOrEqual(8);
    stop();
  });

  it("a new mount asks again for an answer refused for its size", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    server.answer = () => {
      throw tooLargeAnswerError("GET: a body over 33554432 bytes");
    };
    const first = watch(new QueryObserver(client, overviewQuery()));
    await vi.advanceTimersByTimeAsync(30000);
    expect(server.callsTo("/overview")).toBe(1);
    first();
    const again = watch(new QueryObserver(client, overviewQuery()));
    await vi.advanceTimersByTimeAsync(30000);
    expect(server.callsTo("/overview")).toBe(2);
    again();
  });
});

describe("mutations", () => {
  // Each runs once answered and once failed: the invalidations follow either way.
  it.each<[string, (client: QueryClient) => Promise<unknown>, string[]]>([
    ["switch the Dukhless method", (c) => run(c, () => useTelegramSchedule(), false), runState],
    ["cancel a launch", (c) => run(c, () => useCancelCampaign(), 7001), runState],
  ])("%s invalidates what it changed", async (_, mutate, expected) => {
    for (const outcome of ["answered", "failed"]) {
      const invalidated = await invalidatedBy(server, mutate, outcome);
      expect(invalidated.sort(), outcome).toEqual([...expected].sort());
    }
  });

  it("a run-state change ends with its own request, not with the refetches it starts", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    server.answer = () => ({});
    await settle(client.query(overviewQuery()));
    const stop = watch(new QueryObserver(client, overviewQuery()));
    // The refetch never answers; the refused request must still be reported.
    server.answer = (call) => {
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
