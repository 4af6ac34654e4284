import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError, isTooLargeAnswer } from "./apiError";
import { apiErrorFromBody, apiGet, bodyByteBound, apiPost, apiRequest, encodeQuery, installDemoServer, proxyBase } from "./apiClient";

afterEach(() => {
  delete window.__ARKVEL__;
  installDemoServer(null);
  window.history.replaceState(null, "", "/");
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
  vi.useRealTimers();
});

describe("encodeQuery", () => {
  it("drops empty values, spreads lists and keeps the object's order", () => {
    expect(encodeQuery({ a: null, b: "", c: [1, 2], d: 0, e: undefined, f: false, g: "x y" })).toEqual([
      ["c", "1"],
      ["c", "2"],
      ["d", "0"],
      ["f", "false"],
      ["g", "x y"],
    ]);
    expect(encodeQuery(undefined)).toEqual([]);
    // Empty list elements go as well.
    expect(encodeQuery({ region: ["77", "", null] })).toEqual([["region", "77"]]);
  });
});

describe("apiErrorFromBody", () => {
  it.each<[string, number, string, { code: string | null; detail: string }]>([
    [
      "the shell's no-key answer",
      401,
      '{"error":{"code":"token_missing","message":"Ключ доступа не сохранён в приложении"}}',
      { code: "token_missing", detail: "Ключ доступа не сохранён в приложении" },
    ],
    [
      "an error object without a message keeps the raw text",
      500,
      '{"error":{"code":"x"}}',
      { code: "x", detail: '{"error":{"code":"x"}}' },
    ],
    ["a detail text", 404, '{"detail":"Caller not found"}', { code: null, detail: "Caller not found" }],
    [
      "a detail list",
      422,
      '{"detail":[{"msg":"name: too long"},{"loc":["x"]},"oops",{"msg":"max_touches: 5..40"}]}',
      { code: null, detail: "name: too long; ; ; max_touches: 5..40" },
    ],
    [
      "a detail object",
      409,
      '{"detail":{"code":"large_launch_confirmation_required","message":"6200 people exceed 5000"}}',
      { code: "large_launch_confirmation_required", detail: "6200 people exceed 5000" },
    ],
    ["a detail object without a message", 409, '{"detail":{"code":"c","n":1}}', { code: "c", detail: '{"code":"c","n":1}' }],
    ["a body that is not JSON", 502, "<html>Bad gateway</html>", { code: null, detail: "<html>Bad gateway</html>" }],
    ["JSON of another shape", 500, "[1,2]", { code: null, detail: "[1,2]" }],
    ["an empty body", 500, "", { code: null, detail: "" }],
  ])("%s", (_, status, body, expected) => {
    const error = apiErrorFromBody(status, body);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status, ...expected });
  });

  it("gives the sentences the user sees", () => {
    expect(apiErrorFromBody(409, '{"detail":{"code":"large_launch_confirmation_required","message":"m"}}').message).toBe(
      "Большой запуск: нужно подтверждение",
    );
    expect(apiErrorFromBody(409, '{"detail":"Places target already exists"}').message).toBe("Такой сбор уже есть");
    expect(apiErrorFromBody(409, "").message).toBe("Сейчас это сделать нельзя");
    expect(apiErrorFromBody(401, '{"error":{"code":"token_missing","message":"m"}}').message).toBe("Сервер не принял ключ доступа");
  });
});

describe("proxyBase", () => {
  it.each([
    ["", "http://127.0.0.1:8787"],
    ["?api=http://127.0.0.1:9000/", "http://127.0.0.1:9000"],
    ["?api=http://localhost:9000/base//", "http://localhost:9000/base/"],
    ["?api=http://[::1]:9000", "http://[::1]:9000"],
    ["?api=http://127.8.0.1", "http://127.8.0.1"],
    // Only a server on this machine may be named by the page address.
    ["?api=https://evil.example", "http://127.0.0.1:8787"],
    ["?api=http://127.0.0.1.evil.example", "http://127.0.0.1:8787"],
    ["?api=http://localhost@evil.example", "http://127.0.0.1:8787"],
    ["?api=file:///etc", "http://127.0.0.1:8787"],
    ["?api=nonsense", "http://127.0.0.1:8787"],
  ])("page %j → %s", (search, base) => {
    window.history.replaceState(null, "", `/registry${search}`);
    expect(proxyBase()).toBe(base);
  });

  it("falls back to the address fixed at build time", () => {
    vi.stubEnv("VITE_ARKVEL_API_BASE", "https://build.example/");
    expect(proxyBase()).toBe("https://build.example");
    window.history.replaceState(null, "", "/?api=https://evil.example");
    expect(proxyBase()).toBe("https://build.example");
  });
});

// A shell whose api_request answers as the test says; other commands answer null.
function fakeShell(answer: (request: Record<string, unknown>) => Promise<unknown>) {
  const invoke = vi.fn((cmd: string, args?: Record<string, unknown>) =>
    cmd === "api_request" ? answer(args?.request as Record<string, unknown>) : Promise.resolve(null),
  );
  window.__ARKVEL__ = { invoke };
  return invoke;
}

describe("shell transport", () => {
  it("describes the request to the shell and answers the parsed body", async () => {
    const invoke = fakeShell(() => Promise.resolve({ status: 200, body: '{"ok":true}' }));
    await expect(
      apiPost("/staff/packs", { name: "a" }, { query: { x: [1, 2] }, idempotencyKey: "arkvel-staff-1", timeoutMs: 60000 }),
    ).resolves.toEqual({ ok: true });
    expect(invoke).toHaveBeenCalledWith("api_request", {
      request: {
        method: "POST",
        path: "/staff/packs",
        query: [
          ["x", "1"],
          ["x", "2"],
        ],
        body: '{"name":"a"}',
        idempotencyKey: "arkvel-staff-1",
        timeoutMs: 60000,
      },
    });
  });

  it.each<[string, number, boolean]>([
    ["at the bound", bodyByteBound, true],
    ["over the bound, unparsed", bodyByteBound + 1, false],
  ])("a body %s", async (_, length, read) => {
    fakeShell(() => Promise.resolve({ status: 200, body: `"${"a".repeat(length - 2)}"` }));
    const call = apiGet("/places");
    if (read) {
      await expect(call).resolves.toHaveLength(length - 2);
      return;
    }
    await expect(call).rejects.toMatchObject({ badAnswer: true, detail: `GET /places: a body over ${bodyByteBound} bytes` });
    await expect(call.catch(isTooLargeAnswer)).resolves.toBe(true);
  });

  it("sends null for a missing body and key, with the default limits", async () => {
    const invoke = fakeShell(() => Promise.resolve({ status: 200, body: "" }));
    await expect(apiGet("/methods")).resolves.toBeNull();
    await apiPost("/places/robot/start");
    expect(invoke.mock.calls.map(([, args]) => args?.request)).toEqual([
      { method: "GET", path: "/methods", query: [], body: null, idempotencyKey: null, timeoutMs: 20000 },
      { method: "POST", path: "/places/robot/start", query: [], body: null, idempotencyKey: null, timeoutMs: 30000 },
    ]);
  });

  it.each([
    ["timed out", "timeout", "Сервер отвечает медленно", true],
    ["connect failed: Connection refused", "offline", "Нет связи с сервером", false],
    ["redirect refused: server answered 302 — the request was not repeated", "offline", "Нет связи с сервером", false],
  ])("a rejection %j becomes code %s", async (text, code, message, slow) => {
    fakeShell(() => Promise.reject(text));
    const error = await apiGet("/me").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 0, detail: text, code, message, slow, offline: true });
  });

  it("turns error statuses into ApiError and keeps other statuses as data", async () => {
    fakeShell(() =>
      Promise.resolve({
        status: 401,
        body: '{"error":{"code":"token_missing","message":"Ключ доступа не сохранён в приложении"}}',
      }),
    );
    await expect(apiGet("/me")).rejects.toMatchObject({ status: 401, code: "token_missing", message: "Сервер не принял ключ доступа" });
    fakeShell(() => Promise.resolve({ status: 202, body: '{"accepted":true}' }));
    await expect(apiGet("/x")).resolves.toEqual({ accepted: true });
  });

  it("fails with the parser's error for a 2xx body that is not JSON", async () => {
    fakeShell(() => Promise.resolve({ status: 200, body: "<html>" }));
    await expect(apiGet("/x")).rejects.toBeInstanceOf(SyntaxError);
  });

  it("drops the answer of a call cancelled meanwhile", async () => {
    const controller = new AbortController();
    const invoke = fakeShell(() => {
      controller.abort();
      return Promise.resolve({ status: 200, body: "{}" });
    });
    await expect(apiGet("/staff/search", { phone: "+7" }, undefined, controller.signal)).rejects.toMatchObject({
      status: 0,
      code: "cancelled",
      cancelled: true,
      message: "Запрос отменён",
    });
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});

describe("browser transport", () => {
  let fetchMock: ReturnType<typeof vi.fn<typeof fetch>>;
  beforeEach(() => {
    fetchMock = vi.fn<typeof fetch>();
    vi.stubGlobal("fetch", fetchMock);
  });

  it("builds the address and the headers", async () => {
    fetchMock.mockResolvedValue(new Response('{"id":1}', { status: 200 }));
    await apiPost("/places/targets", { city_code: "msk" }, { query: { q: "a b", c: [1, 2] }, idempotencyKey: "k" });
    const [url, init] = fetchMock.mock.calls[0] ?? [];
    expect(url).toBe("http://127.0.0.1:8787/v1/places/targets?q=a+b&c=1&c=2");
    expect(init).toMatchObject({
      method: "POST",
      headers: { Accept: "application/json", "Content-Type": "application/json", "Idempotency-Key": "k" },
      body: '{"city_code":"msk"}',
    });

    fetchMock.mockResolvedValue(new Response("", { status: 200 }));
    await expect(apiGet("/me")).resolves.toBeNull();
    const [plainUrl, plainInit] = fetchMock.mock.calls[1] ?? [];
    expect(plainUrl).toBe("http://127.0.0.1:8787/v1/me");
    expect(plainInit).toMatchObject({ method: "GET", headers: { Accept: "application/json" }, body: undefined });
  });

  it("fails non-2xx answers with the parsed server error", async () => {
    fetchMock.mockResolvedValue(new Response('{"detail":[{"msg":"a"},{"msg":"b"}]}', { status: 422 }));
    await expect(apiGet("/x")).rejects.toMatchObject({ status: 422, detail: "a; b", message: "Сервер не принял запрос" });
    fetchMock.mockResolvedValue(new Response("", { status: 302 }));
    await expect(apiGet("/x")).rejects.toMatchObject({ status: 302 });
  });

  it("tells a time-out, a cancellation and a network failure apart", async () => {
    // A fetch that waits until its signal aborts.
    fetchMock.mockImplementation(
      (_url, init) =>
        new Promise((_, reject) => init?.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")))),
    );
    vi.useFakeTimers();
    const slow = apiGet("/registry", undefined, 5000).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(5000);
    expect(await slow).toMatchObject({ status: 0, code: "timeout", slow: true });

    const controller = new AbortController();
    const cancelled = apiGet("/registry", undefined, 5000, controller.signal).catch((e: unknown) => e);
    controller.abort();
    expect(await cancelled).toMatchObject({ status: 0, code: "cancelled", cancelled: true });

    fetchMock.mockRejectedValue(new TypeError("Failed to fetch"));
    expect(await apiGet("/x").catch((e: unknown) => e)).toMatchObject({ status: 0, code: "offline", detail: "Failed to fetch" });
  });

  it("stops the clock once the headers arrive", async () => {
    vi.useFakeTimers();
    let finishBody: (text: string) => void = () => {};
    const body = new Promise<string>((resolve) => (finishBody = resolve));
    // Like a real body, reading it fails once the request's signal aborts.
    fetchMock.mockImplementation((_url, init) =>
      Promise.resolve({
        status: 200,
        headers: new Headers(),
        text: () =>
          new Promise<string>((resolve, reject) => {
            init?.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")));
            void body.then(resolve);
          }),
      } as Response),
    );
    const call = apiGet("/x", undefined, 1000);
    await vi.advanceTimersByTimeAsync(5000);
    finishBody('{"late":true}');
    await expect(call).resolves.toEqual({ late: true });
  });
});

describe("a body hostile in size", () => {
  // A body streamed in the given chunks, with or without its length up front.
  const streamed = (chunks: Uint8Array[], declared: number | null) =>
    new Response(
      new ReadableStream<Uint8Array>({
        start(controller) {
          for (const chunk of chunks) controller.enqueue(chunk);
          controller.close();
        },
      }),
      { status: 200, headers: declared === null ? {} : { "Content-Length": String(declared) } },
    );
  const encoded = (text: string) => new TextEncoder().encode(text);
  // A JSON text of exactly `bytes` bytes.
  const jsonOf = (bytes: number) => encoded(`"${"a".repeat(bytes - 2)}"`);

  beforeEach(() => vi.stubGlobal("fetch", vi.fn<typeof fetch>()));

  it.each<[string, () => Response, boolean]>([
    ["over the bound by its length, unread", () => streamed([], bodyByteBound + 1), false],
    ["over the bound as it streams, with no length", () => streamed([jsonOf(bodyByteBound), encoded(" ")], null), false],
    ["at the bound", () => streamed([jsonOf(bodyByteBound)], null), true],
  ])("%s", async (_, respond, read) => {
    vi.mocked(fetch).mockResolvedValue(respond());
    const call = apiGet("/places");
    if (read) {
      await expect(call).resolves.toHaveLength(bodyByteBound - 2);
      return;
    }
    const failure = await call.then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(ApiError);
    expect((failure as ApiError).badAnswer).toBe(true);
    expect((failure as ApiError).detail).toBe(`GET /places: a body over ${bodyByteBound} bytes`);
    expect(isTooLargeAnswer(failure)).toBe(true);
  });

  it("reads a letter split between two chunks whole", async () => {
    const word = encoded('"Ёжик"');
    vi.mocked(fetch).mockResolvedValue(streamed([word.slice(0, 2), word.slice(2)], null));
    await expect(apiGet("/x")).resolves.toBe("Ёжик");
  });
});

describe("transport choice", () => {
  it("is made per call: the demo server while active, else the shell, else the browser", async () => {
    const fetchMock = vi.fn<typeof fetch>().mockResolvedValue(new Response('"browser"'));
    vi.stubGlobal("fetch", fetchMock);
    let demo = true;
    const answer = vi.fn(() => Promise.resolve("demo"));
    installDemoServer({ active: () => demo, answer });
    const invoke = fakeShell(() => Promise.resolve({ status: 200, body: '"shell"' }));

    await expect(apiRequest("GET", "/me", { query: { a: 1 } })).resolves.toBe("demo");
    expect(answer).toHaveBeenCalledWith({ method: "GET", path: "/me", options: { query: { a: 1 } }, timeoutMs: 20000 });
    expect(invoke).not.toHaveBeenCalled();

    demo = false;
    await expect(apiRequest("GET", "/me")).resolves.toBe("shell");
    delete window.__ARKVEL__;
    await expect(apiRequest("GET", "/me")).resolves.toBe("browser");
  });
});
