import { ApiError } from "./apiError";

// What the shell injects into the top frame before any page script runs.
export interface ArkvelBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  transformCallback?(fn: (value: unknown) => void, once?: boolean): number;
}

export interface ArkvelEvents {
  unregisterListener(event: string, eventId: number): void;
}

declare global {
  interface Window {
    __ARKVEL__?: ArkvelBridge;
    __ARKVEL_EVENTS__?: ArkvelEvents;
  }
}

function bridge(): ArkvelBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__ARKVEL__;
}

// Looked up on every call, never cached.
export function isNativeShell(): boolean {
  return typeof bridge()?.invoke === "function";
}

// Answers the command's result as the shell gives it; a rejection (the shell's
// error text) reaches the caller unchanged.
export async function invokeNative(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  const shell = bridge();
  if (!shell || typeof shell.invoke !== "function") {
    throw new ApiError(0, "native_only", "native_only");
  }
  return shell.invoke(cmd, args);
}

function payloadOf(message: unknown): unknown {
  return typeof message === "object" && message !== null && "payload" in message ? message.payload : undefined;
}

// Subscribes to a shell event and answers the unsubscribe function. Without a
// callback registration there is nothing to subscribe with.
export async function listenNative(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  const shell = bridge();
  if (!shell || typeof shell.transformCallback !== "function") {
    return () => {};
  }
  const callback = shell.transformCallback((message) => handler(payloadOf(message)));
  const eventId = await invokeNative("plugin:event|listen", {
    event,
    target: { kind: "Any" },
    handler: callback,
  });
  if (typeof eventId !== "number") {
    throw new TypeError(`plugin:event|listen answered ${JSON.stringify(eventId)} instead of a listener id`);
  }
  return () => {
    window.__ARKVEL_EVENTS__?.unregisterListener(event, eventId);
    invokeNative("plugin:event|unlisten", { event, eventId }).catch(() => {});
  };
}

// The shell's update events (their payloads are in records).
export const updateEvents = ["updates://available", "updates://progress", "updates://ready", "updates://none", "updates://failed"] as const;

export type UpdateEvent = (typeof updateEvents)[number];
