import type { QueryClient } from "@tanstack/react-query";
import { QueryClientProvider } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { vi } from "vitest";
import { installDemoServer, type ApiCall } from "../../lib/apiClient";
import { ApiError } from "../../lib/apiError";
import { TooltipProvider } from "../kit/Tooltip";
import { ThemeProvider } from "../ThemeProvider";
import { CompanyDrawerProvider } from "../../features/register";

// Test doubles for the frame: a shell bridge that records commands and fires
// events, and a server behind the API client.

type CommandAnswer = (args: Record<string, unknown>) => unknown;

export interface FakeShell {
  invoke: ReturnType<typeof vi.fn<(cmd: string, args?: Record<string, unknown>) => Promise<unknown>>>;
  // The argument objects of every call of one command.
  callsOf(cmd: string): Record<string, unknown>[];
  emit(event: string, payload: unknown): void;
  listening(event: string): number;
}

// Each answer runs per call: a returned value resolves, a thrown one rejects.
// Unknown commands answer null.
export function installFakeShell(answers: Record<string, CommandAnswer> = {}): FakeShell {
  const callbacks = new Map<number, (value: unknown) => void>();
  const listeners = new Map<string, Map<number, number>>();
  let nextId = 1;
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    if (cmd === "plugin:event|listen") {
      const id = nextId++;
      const event = String(args.event);
      const byId = listeners.get(event) ?? new Map<number, number>();
      byId.set(id, Number(args.handler));
      listeners.set(event, byId);
      return id;
    }
    if (cmd === "plugin:event|unlisten") {
      listeners.get(String(args.event))?.delete(Number(args.eventId));
      return null;
    }
    const answer = answers[cmd];
    return answer ? answer(args) : null;
  });
  window.__ARKVEL__ = {
    invoke,
    transformCallback: (fn) => {
      const handle = nextId++;
      callbacks.set(handle, fn);
      return handle;
    },
  };
  window.__ARKVEL_EVENTS__ = {
    unregisterListener: (event, id) => listeners.get(event)?.delete(id),
  };
  return {
    invoke,
    callsOf: (cmd) => invoke.mock.calls.filter(([name]) => name === cmd).map(([, args]) => args ?? {}),
    emit: (event, payload) => listeners.get(event)?.forEach((handle, id) => callbacks.get(handle)?.({ event, id, payload })),
    listening: (event) => listeners.get(event)?.size ?? 0,
  };
}

export function removeFakeShell(): void {
  delete window.__ARKVEL__;
  delete window.__ARKVEL_EVENTS__;
}

// The server's answers by method and path ("GET /me"): a value, an ApiError
// to fail with, or a function of the call. Unknown paths never answer.
export type ServerAnswer = unknown;

export function installFakeServer(routes: Record<string, ServerAnswer>) {
  const answer = vi.fn(async (call: ApiCall) => {
    const key = `${call.method} ${call.path}`;
    if (!(key in routes)) return new Promise<never>(() => {});
    const route = routes[key];
    const value = typeof route === "function" ? (route as (call: ApiCall) => unknown)(call) : route;
    if (value instanceof ApiError) throw value;
    return value;
  });
  installDemoServer({ active: () => true, answer });
  return answer;
}

export function removeFakeServer(): void {
  installDemoServer(null);
}

// Renders a part of the frame with the providers it needs, at `path`.
export function renderFrame(ui: ReactNode, client: QueryClient, path = "/") {
  const router = createMemoryRouter([{ path: "*", element: <CompanyDrawerProvider>{ui}</CompanyDrawerProvider> }], {
    initialEntries: [path],
  });
  const view = render(
    <ThemeProvider>
      <TooltipProvider>
        <QueryClientProvider client={client}>
          <RouterProvider router={router} />
        </QueryClientProvider>
      </TooltipProvider>
    </ThemeProvider>,
  );
  return { ...view, router };
}
