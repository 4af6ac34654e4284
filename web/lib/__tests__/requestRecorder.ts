import { afterEach, beforeEach } from "vitest";
import { encodeQuery, installDemoServer, type ApiCall } from "../apiClient";
import { ApiError } from "../apiError";

// What an endpoint sends, for the endpoint tables of each feature.
export interface Sent {
  method: string;
  path: string;
  query?: [string, string][];
  body?: unknown;
  timeoutMs?: number;
  idempotencyKey?: string;
}

// Every call of the file's tests goes to a recorder standing in for the
// server, which answers null.
export function recordRequests(): ApiCall[] {
  const calls: ApiCall[] = [];
  beforeEach(() => {
    calls.length = 0;
    installDemoServer({
      active: () => true,
      answer: (call) => {
        calls.push(call);
        return Promise.resolve(null);
      },
    });
  });
  afterEach(() => installDemoServer(null));
  return calls;
}

// Makes the call for what it sends: a call whose answer is checked refuses the
// recorder's null as not fitting its record.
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
