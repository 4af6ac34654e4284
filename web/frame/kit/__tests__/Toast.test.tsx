import { act, fireEvent, render, renderHook, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ToastProvider, ToastViewport, toastOutsideProviderText, useToast, type ToastApi } from "../Toast";
import { ToastHost, useNotify } from "../ToastHost";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

function mount(props: { duration?: number; limit?: number } = {}) {
  let api: ToastApi | null = null;
  function Probe() {
    api = useToast();
    return null;
  }
  const view = render(
    <ToastProvider {...props}>
      <Probe />
      <ToastViewport />
    </ToastProvider>,
  );
  const toasts = () => within(screen.getByRole("region", { name: "Уведомления" })).queryAllByRole("listitem");
  return { view, toasts, api: () => api as unknown as ToastApi };
}

describe("ToastProvider", () => {
  it("drops the oldest beyond the limit, and its timer with it", () => {
    const { toasts, api } = mount({ limit: 5, duration: 5000 });
    act(() => {
      for (let i = 1; i <= 6; i++) api().toast({ id: `t${i}`, title: `Тост ${i}` });
    });
    expect(toasts().map((t) => t.textContent)).toEqual(["Тост 2", "Тост 3", "Тост 4", "Тост 5", "Тост 6"].map((t) => t));
    // The dropped toast's timer is gone: five timers remain, one per shown toast.
    expect(vi.getTimerCount()).toBe(5);
  });

  it("removes a toast after its duration; 0 keeps it until dismissed", () => {
    const { toasts, api } = mount({ duration: 5000 });
    act(() => {
      api().toast({ title: "Сам уйдёт" });
      api().toast({ title: "Останется", duration: 0 });
      api().toast({ title: "Быстрый", duration: 1000 });
    });
    act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(toasts().map((t) => t.textContent)).toEqual(["Сам уйдёт", "Останется"]);
    act(() => {
      vi.advanceTimersByTime(4000);
    });
    expect(toasts().map((t) => t.textContent)).toEqual(["Останется"]);
    act(() => {
      vi.advanceTimersByTime(60_000);
    });
    expect(toasts()).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: "Закрыть уведомление" }));
    expect(toasts()).toHaveLength(0);
  });

  it("names a toast toast-<time>-<five base-36 characters> unless given an id", () => {
    vi.setSystemTime(1_700_000_000_123);
    const { api } = mount();
    let id = "";
    act(() => {
      id = api().toast({ title: "x" });
    });
    expect(id).toMatch(/^toast-1700000000123-[0-9a-z]{5}$/);
  });

  it("stops every timer when the provider goes away", () => {
    const { view, api } = mount();
    act(() => {
      api().toast({ title: "a" });
      api().toast({ title: "b" });
    });
    view.unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("refuses to work outside a provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useToast())).toThrow(toastOutsideProviderText);
  });
});

describe("ToastHost and useNotify", () => {
  it("keeps two info toasts for 2 s each", () => {
    const wrapper = ({ children }: { children: ReactNode }) => <ToastHost>{children}</ToastHost>;
    const { result } = renderHook(() => useNotify(), { wrapper });
    act(() => {
      result.current("Скопировано", { variant: "success" });
      result.current("Второй");
      result.current("Третий");
    });
    const items = () => within(screen.getByRole("region", { name: "Уведомления" })).queryAllByRole("listitem");
    expect(items().map((t) => [t.textContent, t.dataset.variant])).toEqual([
      ["Второй", "info"],
      ["Третий", "info"],
    ]);
    act(() => {
      vi.advanceTimersByTime(2000);
    });
    expect(items()).toHaveLength(0);
  });
});
