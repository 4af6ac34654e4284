import { afterEach, beforeEach, vi } from "vitest";
import { encodeQuery, installDemoServer, type ApiCall } from "../apiClient";
import { ApiError } from "../apiError";

// What `answer` gives for a call the server never answers.
export const hang = Symbol("hang");

// Endpoint and query tests: every call goes to a recorder standing in for the
// server, which answers what `answer` gives, fails with what it throws, or
// never answers when it gives `hang`.
// Each test file that calls this gets a recorder of its own.
export function recordEndpointCalls() {
  const recorder = {
    calls: [] as ApiCall[],
    answer: (() => null) as (call: ApiCall) => unknown,
    callsTo: (path: string) => recorder.calls.filter((call) => call.path === path).length,
  };

  beforeEach(() => {
    recorder.calls = [];
    recorder.answer = () => null;
    installDemoServer({
      active: () => true,
      answer: (call) => {
        recorder.calls.push(call);
        try {
          const answer = recorder.answer(call);
          return answer === hang ? new Promise(() => {}) : Promise.resolve(answer);
        } catch (failure) {
          return Promise.reject(failure);
        }
      },
    });
  });

  afterEach(() => {
    installDemoServer(null);
    delete window.__ARKVEL__;
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  return recorder;
}

export type EndpointRecorder = ReturnType<typeof recordEndpointCalls>;

// What an endpoint sends, for the endpoint tables.
export interface Sent {
  method: string;
  path: string;
  query?: [string, string][];
  body?: unknown;
  timeoutMs?: number;
  idempotencyKey?: string;
}

// Makes the call for what it sends: the recorder answers null, which a call
// whose answer is checked refuses as not fitting its record.
export async function send(call: () => Promise<unknown>): Promise<void> {
  await call().catch((failure: unknown) => {
    if (!(failure instanceof ApiError && failure.badAnswer)) throw failure;
  });
}

export function sent(call: ApiCall | undefined): Sent {
  if (!call) throw new Error("nothing was sent");
  const { method, path, options, timeoutMs } = call;
  const result: Sent = { method, path, timeoutMs };
  const query = encodeQuery(options.query);
  if (query.length > 0) result.query = query;
  if (options.body !== undefined) result.body = options.body;
  if (options.idempotencyKey !== undefined) result.idempotencyKey = options.idempotencyKey;
  return result;
}
