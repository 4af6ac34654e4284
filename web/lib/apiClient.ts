import { ApiError, tooLargeAnswerError } from "./apiError";
import { invokeNative, isNativeShell } from "./bridge";

export type HttpMethod = "GET" | "POST";

type Scalar = string | number | boolean | null | undefined;
export type QueryValue = Scalar | readonly Scalar[];
export type QueryObject = { readonly [name: string]: QueryValue };
export type QueryPair = [name: string, value: string];

export interface ApiOptions {
  query?: QueryObject;
  // Any JSON value; absent means the request has no body.
  body?: unknown;
  idempotencyKey?: string;
  timeoutMs?: number;
  signal?: AbortSignal;
}

// One call as a transport sees it: the caller's options as given, the time
// limit already settled.
export interface ApiCall {
  method: HttpMethod;
  path: string;
  options: ApiOptions;
  timeoutMs: number;
}

export type Transport = (call: ApiCall) => Promise<unknown>;

// The built-in demo server, once the page carries one: while its scenario is
// active it answers every call, inside the shell too.
export interface DemoServer {
  active(): boolean;
  answer: Transport;
}

let demoServer: DemoServer | null = null;

export function installDemoServer(server: DemoServer | null): void {
  demoServer = server;
}

export function demoActive(): boolean {
  return demoServer?.active() ?? false;
}

const isBlank = (value: Scalar): value is null | undefined | "" => value === null || value === undefined || value === "";

// The query as [name, value] pairs in the object's own order. Empty values are
// left out; a list gives one pair per element under the same name.
export function encodeQuery(query: QueryObject | undefined): QueryPair[] {
  const pairs: QueryPair[] = [];
  for (const [name, value] of Object.entries(query ?? {})) {
    const values: readonly Scalar[] = Array.isArray(value) ? value : [value as Scalar];
    for (const item of values) {
      if (!isBlank(item)) pairs.push([name, String(item)]);
    }
  }
  return pairs;
}

const defaultProxyBase = "http://127.0.0.1:8787";

const withoutTrailingSlash = (address: string) => (address.endsWith("/") ? address.slice(0, -1) : address);

// A server on this very machine. Only such a server may be named by a page
// address, so a link cannot send the page's requests somewhere else.
function isLoopbackAddress(address: string): boolean {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return false;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return false;
  const host = url.hostname;
  return host === "localhost" || host === "[::1]" || /^127(\.\d{1,3}){3}$/.test(host);
}

// The server's base address outside the shell: the page parameter "api" for a
// loopback server, else the address fixed at build time, else the local default.
export function proxyBase(): string {
  const fromPage = typeof window === "undefined" ? null : new URLSearchParams(window.location.search).get("api");
  if (fromPage && isLoopbackAddress(fromPage)) return withoutTrailingSlash(fromPage);
  const fromBuild = import.meta.env.VITE_ARKVEL_API_BASE;
  return withoutTrailingSlash(fromBuild ? fromBuild : defaultProxyBase);
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

// Reads a server error body. The server speaks four shapes: an `error` object,
// a `detail` text, a `detail` list of validation messages, a `detail` object.
export function apiErrorFromBody(status: number, body: string): ApiError {
  let detail = body;
  let code: string | null = null;
  let parsed: unknown;
  try {
    parsed = JSON.parse(body);
  } catch {
    return new ApiError(status, detail, code);
  }
  if (isRecord(parsed)) {
    const { error, detail: given } = parsed;
    if (isRecord(error)) {
      if (typeof error.code === "string") code = error.code;
      if (typeof error.message === "string") detail = error.message;
    } else if (typeof given === "string") {
      detail = given;
    } else if (Array.isArray(given)) {
      detail = given.map((item) => (isRecord(item) && typeof item.msg === "string" ? item.msg : "")).join("; ");
    } else if (isRecord(given)) {
      if (typeof given.code === "string") code = given.code;
      detail = typeof given.message === "string" ? given.message : JSON.stringify(given);
    }
  }
  return new ApiError(status, detail, code);
}

// An empty body is null; anything else must be JSON.
function parseBody(text: string): unknown {
  return text === "" ? null : JSON.parse(text);
}

function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

const cancelledError = () => new ApiError(0, "cancelled", "cancelled");

function isApiResponse(value: unknown): value is { status: number; body: string } {
  return isRecord(value) && typeof value.status === "number" && typeof value.body === "string";
}

// No answer the interface reads comes near this size (the longest lists the
// checks admit are a few megabytes); a longer body is refused unread, before
// the page spends its time and memory parsing it.
export const bodyByteBound = 33554432;

// Inside the shell: the shell sends the request with the stored key. A
// cancelled call only drops the answer; the shell finishes the request.
export const shellTransport: Transport = async ({ method, path, options, timeoutMs }) => {
  let response: unknown;
  try {
    response = await invokeNative("api_request", {
      request: {
        method,
        path,
        query: encodeQuery(options.query),
        body: options.body === undefined ? null : JSON.stringify(options.body),
        idempotencyKey: options.idempotencyKey ?? null,
        timeoutMs,
      },
    });
  } catch (failure) {
    if (failure instanceof ApiError) throw failure;
    const text = failureText(failure);
    throw new ApiError(0, text, text.includes("timed out") ? "timeout" : "offline");
  }
  if (options.signal?.aborted) throw cancelledError();
  if (!isApiResponse(response)) {
    throw new TypeError(`api_request answered ${JSON.stringify(response)} instead of a status and a body`);
  }
  if (response.status >= 400) throw apiErrorFromBody(response.status, response.body);
  // A character takes at least a byte, so this refuses no body the browser would read.
  if (response.body.length > bodyByteBound) throw tooLargeAnswerError(`${method} ${path}: a body over ${bodyByteBound} bytes`);
  return parseBody(response.body);
};

// The body as text, or null when it is longer than the bound: a body that
// says so up front is not read at all, any other stops being read there.
// The bytes are kept as they come and decoded once at the end: decoding chunk
// by chunk and joining the pieces cost several times the parse of the text,
// and a body over the bound is never decoded at all.
async function boundedText(response: Response): Promise<string | null> {
  const declared = Number(response.headers.get("Content-Length") ?? "");
  const reader = response.body?.getReader();
  if (Number.isFinite(declared) && declared > bodyByteBound) {
    await reader?.cancel().catch(() => {});
    return null;
  }
  if (!reader) return response.text();
  const chunks: Uint8Array[] = [];
  let bytes = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    bytes += value.byteLength;
    if (bytes > bodyByteBound) {
      await reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  const [only] = chunks;
  if (chunks.length === 1 && only) return new TextDecoder().decode(only);
  const whole = new Uint8Array(bytes);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(whole);
}

// In an ordinary browser: the page asks the server itself. The time limit
// covers waiting for the answer's headers, not reading its body.
export const browserTransport: Transport = async ({ method, path, options, timeoutMs }) => {
  const pairs = encodeQuery(options.query);
  const url = `${proxyBase()}/v1${path}${pairs.length > 0 ? `?${new URLSearchParams(pairs).toString()}` : ""}`;
  const headers: Record<string, string> = { Accept: "application/json" };
  if (options.body !== undefined) headers["Content-Type"] = "application/json";
  if (options.idempotencyKey) headers["Idempotency-Key"] = options.idempotencyKey;

  const controller = new AbortController();
  // Set by the timer; an object, as the timer writes it where the flow of this function cannot see.
  const deadline = { passed: false };
  const timer = setTimeout(() => {
    deadline.passed = true;
    controller.abort();
  }, timeoutMs);
  const onCallerAbort = () => controller.abort();
  const callerSignal = options.signal;
  if (callerSignal?.aborted) controller.abort();
  callerSignal?.addEventListener("abort", onCallerAbort);
  const settle = () => {
    clearTimeout(timer);
    callerSignal?.removeEventListener("abort", onCallerAbort);
  };

  let response: Response;
  try {
    response = await fetch(url, {
      method,
      headers,
      body: options.body === undefined ? undefined : JSON.stringify(options.body),
      signal: controller.signal,
    });
  } catch (failure) {
    settle();
    if (controller.signal.aborted) {
      throw deadline.passed ? new ApiError(0, "timeout", "timeout") : cancelledError();
    }
    throw new ApiError(0, failureText(failure), "offline");
  }
  settle();

  let text: string | null;
  try {
    text = await boundedText(response);
  } catch (failure) {
    throw new ApiError(0, failureText(failure), "offline");
  }
  const failed = response.status < 200 || response.status > 299;
  if (failed) throw apiErrorFromBody(response.status, text ?? "");
  if (text === null) throw tooLargeAnswerError(`${method} ${path}: a body over ${bodyByteBound} bytes`);
  return parseBody(text);
};

// Chosen afresh on every call: the demo server, the shell, or the browser.
function transportForCall(): Transport {
  if (demoServer?.active()) return demoServer.answer;
  return isNativeShell() ? shellTransport : browserTransport;
}

const defaultTimeoutMs: Record<HttpMethod, number> = { GET: 20000, POST: 30000 };

// Every server call of the interface. Answers the parsed JSON body (null for
// an empty one) or fails with ApiError.
export function apiRequest<T>(method: HttpMethod, path: string, options: ApiOptions = {}): Promise<T> {
  const timeoutMs = options.timeoutMs ?? defaultTimeoutMs[method];
  return transportForCall()({ method, path, options, timeoutMs }) as Promise<T>;
}

export function apiGet<T>(path: string, query?: QueryObject, timeoutMs?: number, signal?: AbortSignal): Promise<T> {
  return apiRequest<T>("GET", path, { query, timeoutMs, signal });
}

export function apiPost<T>(path: string, body?: unknown, options: Omit<ApiOptions, "body"> = {}): Promise<T> {
  return apiRequest<T>("POST", path, { ...options, body });
}
