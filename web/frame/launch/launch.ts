import { createContext, useContext } from "react";
import type { LaunchRequest } from "../../lib/launchEvents";

// What any screen uses to ask for a launch. The provider owns the request.
export interface LaunchApi {
  open: (request: LaunchRequest) => void;
  close: () => void;
  request: LaunchRequest | null;
}

export const LaunchContext = createContext<LaunchApi | null>(null);

export function useLaunch(): LaunchApi {
  const api = useContext(LaunchContext);
  if (!api) throw new Error("useLaunch: нет LaunchProvider");
  return api;
}
