import { afterEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "./apiError";
import { invokeNative, isNativeShell, listenNative } from "./bridge";

afterEach(() => {
  delete window.__ARKVEL__;
  delete window.__ARKVEL_EVENTS__;
});

// A shell bridge that records calls; listen answers listener id 7 and keeps the
// registered callbacks so a test can deliver events through them.
type Answer = (cmd: string, args?: Record<string, unknown>) => Promise<unknown>;

function fakeShell(answer: Answer = () => Promise.resolve(null)) {
  const callbacks = new Map<number, (value: unknown) => void>();
  const invoke = vi.fn((cmd: string, args?: Record<string, unknown>) =>
    cmd === "plugin:event|listen" ? Promise.resolve(7) : answer(cmd, args),
  );
  const transformCallback = vi.fn((fn: (value: unknown) => void) => {
    const handle = callbacks.size + 100;
    callbacks.set(handle, fn);
    return handle;
  });
  window.__ARKVEL__ = { invoke, transformCallback };
  return { invoke, transformCallback, callbacks };
}

describe("isNativeShell", () => {
  it("is true only while the bridge with a callable invoke is present", () => {
    expect(isNativeShell()).toBe(false);
    window.__ARKVEL__ = { invoke: () => Promise.resolve(null) };
    expect(isNativeShell()).toBe(true);
    // A bridge object without a callable invoke is not the shell.
    Object.assign(window.__ARKVEL__, { invoke: "nope" });
    expect(isNativeShell()).toBe(false);
    delete window.__ARKVEL__;
    expect(isNativeShell()).toBe(false);
  });
});

describe("invokeNative", () => {
  it("fails outside the shell with the native_only ApiError", async () => {
    const failure = await invokeNative("settings_get").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ status: 0, code: "native_only", detail: "native_only", slow: false, cancelled: false });
  });

  it("hands the command to the shell and answers its result unchanged", async () => {
    const result = { baseUrl: "https://x.invalid", hasToken: false };
    const { invoke } = fakeShell(() => Promise.resolve(result));
    await expect(invokeNative("settings_get", { a: 1 })).resolves.toBe(result);
    expect(invoke).toHaveBeenCalledWith("settings_get", { a: 1 });
  });

  it("passes the shell's rejection text through unchanged", async () => {
    fakeShell(() => Promise.reject("Показать можно только файл из «Загрузок»"));
    await expect(invokeNative("reveal_file", { path: "/x" })).rejects.toBe("Показать можно только файл из «Загрузок»");
  });
});

describe("listenNative", () => {
  it("subscribes with a callback handle, delivers payloads and unsubscribes", async () => {
    const { invoke, callbacks } = fakeShell();
    const unregisterListener = vi.fn();
    window.__ARKVEL_EVENTS__ = { unregisterListener };
    const handler = vi.fn();

    const unlisten = await listenNative("updates://ready", handler);
    expect(invoke).toHaveBeenCalledWith("plugin:event|listen", {
      event: "updates://ready",
      target: { kind: "Any" },
      handler: 100,
    });

    callbacks.get(100)?.({ event: "updates://ready", id: 7, payload: { version: "2.5.0" } });
    expect(handler).toHaveBeenCalledWith({ version: "2.5.0" });

    unlisten();
    expect(unregisterListener).toHaveBeenCalledWith("updates://ready", 7);
    expect(invoke).toHaveBeenLastCalledWith("plugin:event|unlisten", { event: "updates://ready", eventId: 7 });
  });

  it("ignores a failing unlisten and works without the page-side listener registry", async () => {
    const { invoke } = fakeShell(() => Promise.reject("Command plugin:event|unlisten not allowed"));
    const unlisten = await listenNative("updates://none", () => {});
    // An unhandled rejection here would fail the run.
    expect(() => unlisten()).not.toThrow();
    await Promise.resolve();
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it("subscribes nothing without a callback registration", async () => {
    const invoke = vi.fn(() => Promise.resolve(1));
    window.__ARKVEL__ = { invoke };
    const unlisten = await listenNative("updates://available", () => {});
    expect(() => unlisten()).not.toThrow();
    expect(invoke).not.toHaveBeenCalled();

    delete window.__ARKVEL__;
    const outside = await listenNative("updates://available", () => {});
    expect(() => outside()).not.toThrow();
  });
});
