import { act, render } from "@testing-library/react";
import { useLayoutEffect } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { storageKey } from "../registryFilter";
import { useRegistryFilter, type RegistryFilterState } from "../useRegistryFilter";

// What the hook answered at the last drawing.
const drawn: { state: RegistryFilterState | null } = { state: null };

function Probe() {
  const state = useRegistryFilter();
  useLayoutEffect(() => {
    drawn.state = state;
  });
  return null;
}

function current(): RegistryFilterState {
  if (!drawn.state) throw new Error("the page is not drawn");
  return drawn.state;
}

function open(address: string) {
  const router = createMemoryRouter([{ path: "/registry", element: <Probe /> }], { initialEntries: [address] });
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  vi.useFakeTimers();
  window.sessionStorage.clear();
});

afterEach(() => {
  drawn.state = null;
  vi.useRealTimers();
});

describe("the register's filter", () => {
  it("brings back the stored filter on a bare address and writes its states and search there", () => {
    window.sessionStorage.setItem(storageKey, JSON.stringify({ q: "Ромашка", region: ["77"], states: ["found"] }));
    const router = open("/registry");
    expect(current().filter).toMatchObject({ q: "Ромашка", region: ["77"], states: ["found"] });
    expect(current().typed).toBe("Ромашка");
    expect(new URLSearchParams(router.state.location.search).get("state")).toBe("found");
    expect(new URLSearchParams(router.state.location.search).get("q")).toBe("Ромашка");
  });

  it("takes the search 300 ms after the last keystroke and keeps the box as typed after writing the address", () => {
    const router = open("/registry");
    act(() => current().setTyped("ро"));
    act(() => {
      vi.advanceTimersByTime(200);
    });
    act(() => current().setTyped("ром "));
    act(() => {
      vi.advanceTimersByTime(299);
    });
    expect(current().filter.q).toBe("");
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(current().filter.q).toBe("ром ");
    // The page's own address holds the trimmed text; reading it back would trim the box.
    expect(router.state.location.search).toBe(`?q=${encodeURIComponent("ром")}`);
    expect(current().typed).toBe("ром ");
    expect(window.sessionStorage.getItem(storageKey)).toContain('"q":"ром "');
  });

  it("follows an address from outside: its states and search, the rest of the filter kept", async () => {
    const router = open("/registry?state=review");
    act(() => current().setFilter((f) => ({ ...f, region: ["50"] })));
    await act(() => router.navigate("/registry?state=found,searched_no_data&q=%20Тест%20"));
    expect(current().filter).toMatchObject({ states: ["found", "searched_no_data"], q: "Тест", region: ["50"] });
    expect(current().typed).toBe("Тест");
  });

  it("starts over on reset", () => {
    open("/registry?state=found&q=abc");
    act(() => current().reset());
    expect(current().filter).toMatchObject({ q: "", states: [], region: [] });
    expect(current().typed).toBe("");
  });
});
