import { createContext, useCallback, useContext } from "react";
import type { MethodCode, RegistryQuery } from "./records";

// What opens the launch dialog, from any page.
export interface LaunchRequest {
  count?: number;
  organizationIds?: number[];
  filter?: RegistryQuery;
  datasetId?: number;
  suggestedName?: string;
  preferredMethod?: MethodCode;
}

export interface LaunchedDetail {
  organizationIds: number[] | null;
  filter: RegistryQuery | null;
}

// Window events between parts of the page; they never reach the shell.
export const launchEvent = "arkvel:launch";
export const launchedEvent = "arkvel:launched";

// The launch dialog's provider puts its opener here while it is mounted.
export const LaunchOpenerContext = createContext<((request: LaunchRequest) => void) | null>(null);

// Opens the launch dialog: through its provider when one is mounted, else by
// the window event that a provider elsewhere on the page listens to.
export function useLaunchOpener(): (request: LaunchRequest) => void {
  const open = useContext(LaunchOpenerContext);
  return useCallback(
    (request: LaunchRequest) => {
      if (open) open(request);
      else window.dispatchEvent(new CustomEvent<LaunchRequest>(launchEvent, { detail: request }));
    },
    [open],
  );
}

// Tells the page that a launch was queued, so a matching selection is cleared.
export function announceLaunched(organizationIds: number[] | null, filter: RegistryQuery | null): void {
  window.dispatchEvent(new CustomEvent<LaunchedDetail>(launchedEvent, { detail: { organizationIds, filter } }));
}

// Each window event and the detail it carries.
interface LaunchEvents {
  [launchEvent]: LaunchRequest;
  [launchedEvent]: LaunchedDetail;
}

function listen<K extends keyof LaunchEvents>(name: K, handler: (detail: LaunchEvents[K]) => void): () => void {
  const listener = (event: Event) => handler((event as CustomEvent<LaunchEvents[K]>).detail);
  window.addEventListener(name, listener);
  return () => window.removeEventListener(name, listener);
}

export function onLaunchRequested(handler: (request: LaunchRequest) => void): () => void {
  return listen(launchEvent, handler);
}

export function onLaunched(handler: (detail: LaunchedDetail) => void): () => void {
  return listen(launchedEvent, handler);
}
