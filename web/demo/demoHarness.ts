import { vi } from "vitest";
import { encodeQuery, type QueryObject } from "../lib/apiClient";
import { ApiError } from "../lib/apiError";
import { createFixtureServer, type FixtureScenario } from "./fixtureServer";

// Drives one demo server in tests under fake timers: a call is answered by
// moving the clock from timer to timer until the answer comes.

export interface HarnessOptions {
  scenario?: FixtureScenario;
  switches?: Record<string, string>;
  methodPage?: boolean;
  testKey?: string | null;
}

export interface CallOptions {
  query?: QueryObject;
  body?: unknown;
  key?: string;
}

// Moves the clock timer by timer until the promise settles.
export async function settle<T>(promise: Promise<T>): Promise<T> {
  // Set from the promise's callbacks, which run between the timer steps.
  const state = { settled: false };
  promise.then(
    () => (state.settled = true),
    () => (state.settled = true),
  );
  for (let step = 0; step < 50 && !state.settled; step++) await vi.advanceTimersToNextTimerAsync();
  if (!state.settled) throw new Error("the demo server gave no answer");
  return promise;
}

export class DemoHarness {
  readonly server = createFixtureServer();
  scenario: FixtureScenario;
  switches: Map<string, string>;
  methodPage: boolean;
  testKey: string | null;

  constructor(options: HarnessOptions = {}) {
    this.scenario = options.scenario ?? "demo";
    this.switches = new Map(Object.entries(options.switches ?? {}));
    this.methodPage = options.methodPage ?? true;
    this.testKey = options.testKey ?? null;
  }

  request(method: "GET" | "POST", path: string, options: CallOptions = {}): Promise<unknown> {
    const switches = this.switches;
    return this.server.answer(
      {
        scenario: this.scenario,
        switches: { get: (name) => switches.get(name) ?? null },
        methodPage: this.methodPage,
        testKey: this.testKey,
      },
      { method, path, query: encodeQuery(options.query), body: options.body, idempotencyKey: options.key ?? null },
    );
  }

  settle<T>(promise: Promise<T>): Promise<T> {
    return settle(promise);
  }

  get<T = unknown>(path: string, query?: QueryObject): Promise<T> {
    return this.settle(this.request("GET", path, { query })) as Promise<T>;
  }

  post<T = unknown>(path: string, body?: unknown, key?: string): Promise<T> {
    return this.settle(this.request("POST", path, { body, key })) as Promise<T>;
  }

  // The ApiError a call fails with.
  async failure(promise: Promise<unknown>): Promise<ApiError> {
    try {
      await this.settle(promise);
    } catch (failure) {
      if (failure instanceof ApiError) return failure;
      throw failure;
    }
    throw new Error("the call did not fail");
  }

  // Whether the call is still unanswered after the clock moves on by `ms`.
  async stillPending(promise: Promise<unknown>, ms: number): Promise<boolean> {
    let settled = false;
    promise.then(
      () => (settled = true),
      () => (settled = true),
    );
    await vi.advanceTimersByTimeAsync(ms);
    return !settled;
  }
}

// Where an error landed: status, code and detail, for comparing in tables.
export const errorParts = (error: ApiError) => ({ status: error.status, code: error.code, detail: error.detail });
