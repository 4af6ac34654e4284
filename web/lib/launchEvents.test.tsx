import { renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { LaunchOpenerContext, announceLaunched, onLaunchRequested, onLaunched, useLaunchOpener, type LaunchRequest } from "./launchEvents";

const request: LaunchRequest = { organizationIds: [3, 1], suggestedName: "Выбранные", preferredMethod: "bothub" };

describe("useLaunchOpener", () => {
  it("opens through the mounted provider and sends no event", () => {
    const open = vi.fn();
    const heard = vi.fn();
    const stop = onLaunchRequested(heard);
    const wrapper = ({ children }: { children: ReactNode }) => (
      <LaunchOpenerContext.Provider value={open}>{children}</LaunchOpenerContext.Provider>
    );
    const { result } = renderHook(() => useLaunchOpener(), { wrapper });
    result.current(request);
    expect(open).toHaveBeenCalledWith(request);
    expect(heard).not.toHaveBeenCalled();
    stop();
  });

  it("without a provider dispatches arkvel:launch with the request", () => {
    const heard = vi.fn();
    const raw = vi.fn();
    const stop = onLaunchRequested(heard);
    window.addEventListener("arkvel:launch", raw);
    const { result } = renderHook(() => useLaunchOpener());
    result.current(request);
    expect(heard).toHaveBeenCalledWith(request);
    expect(raw).toHaveBeenCalledTimes(1);
    window.removeEventListener("arkvel:launch", raw);
    stop();
    result.current(request);
    expect(heard).toHaveBeenCalledTimes(1);
  });
});

describe("announceLaunched", () => {
  it("dispatches arkvel:launched with the ids and the filter", () => {
    const heard = vi.fn();
    const stop = onLaunched(heard);
    announceLaunched([1, 3], null);
    announceLaunched(null, { region: ["77"] });
    expect(heard.mock.calls).toEqual([
      [{ organizationIds: [1, 3], filter: null }],
      [{ organizationIds: null, filter: { region: ["77"] } }],
    ]);
    stop();
  });
});
