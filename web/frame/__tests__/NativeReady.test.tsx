import { act, render } from "@testing-library/react";
import { StrictMode } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { routes } from "../../routes";
import { NativeReady } from "../NativeReady";
import { installFakeShell, removeFakeShell } from "./fakes";

afterEach(removeFakeShell);

describe("NativeReady", () => {
  it("shows the window, then reports ready, once, even under StrictMode", () => {
    // show_main_window never answers: headless_ready must not wait for it.
    const invoke = vi.fn((cmd: string) => (cmd === "show_main_window" ? new Promise<never>(() => {}) : Promise.resolve(null)));
    window.__ARKVEL__ = { invoke };
    const { rerender } = render(
      <StrictMode>
        <NativeReady />
      </StrictMode>,
    );
    rerender(
      <StrictMode>
        <NativeReady />
      </StrictMode>,
    );
    expect(invoke.mock.calls).toEqual([
      ["show_main_window", {}],
      ["headless_ready", {}],
    ]);
  });

  it("ignores rejections of both commands", async () => {
    const invoke = vi.fn(() => Promise.reject("Command show_main_window not found"));
    window.__ARKVEL__ = { invoke };
    render(<NativeReady />);
    // A rejection left unhandled would fail the run.
    await act(async () => {});
    expect(invoke).toHaveBeenCalledTimes(2);
  });

  it("calls nothing again when the route changes", async () => {
    // Signed in; the server never answers.
    const shell = installFakeShell({
      settings_get: () => ({ baseUrl: "https://control.tesmara.invalid/", hasToken: true }),
      api_request: () => new Promise(() => {}),
    });
    const router = createMemoryRouter(routes, { initialEntries: ["/"] });
    const view = render(
      <StrictMode>
        <RouterProvider router={router} />
      </StrictMode>,
    );
    await view.findByRole("heading", { name: "Обзор" });
    await act(() => router.navigate("/registry"));
    await act(() => router.navigate("/staff/detail?id=3"));
    expect(router.state.location.pathname).toBe("/staff/detail");
    expect(view.getByRole("heading", { level: 1 })).toBeDefined();
    expect(shell.callsOf("show_main_window")).toHaveLength(1);
    expect(shell.callsOf("headless_ready")).toHaveLength(1);
  });
});
