import type { QueryKey } from "@tanstack/react-query";
import { ApiError } from "../../lib/apiError";
import { queryKeys } from "../../lib/queries/keys";
import type { SettingsView } from "../../lib/records";

export type GateState = "waiting" | "signedOut" | "rejected" | "open";

// What the gate shows, from the shell's answer and the server's "/me".
export function gateState(
  settings: { status: "pending" | "error" | "success"; data: SettingsView | undefined },
  meError: unknown,
): GateState {
  if (settings.data === undefined && settings.status === "pending") return "waiting";
  if (settings.data?.hasToken === false) return "signedOut";
  if (settings.data?.hasToken === true && meError instanceof ApiError && meError.status === 401) return "rejected";
  return "open";
}

const keptWhileSignedOut = new Set<unknown>([queryKeys.settings()[0], queryKeys.me()[0]]);

// Everything but the sign-in state itself belongs to the previous user.
export const isPreviousUsersData = (queryKey: QueryKey) => !keptWhileSignedOut.has(queryKey[0]);

// The server address as the sign-in footer shows it: host and path without a
// trailing "/", or the text itself when it is not an address.
export function serverLabel(baseUrl: string): string {
  let url: URL;
  try {
    url = new URL(baseUrl);
  } catch {
    return baseUrl;
  }
  const path = url.pathname.replace(/\/+$/, "");
  return `${url.host}${path}`;
}
