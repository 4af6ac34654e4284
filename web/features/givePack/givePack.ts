import { createContext, useContext } from "react";
import type { PackSource, PacksCreated } from "../../lib/records";

// What a page hands to the give-pack dialog.
export interface GivePackRequest {
  // Absent: the user chooses the source in the dialog.
  source?: PackSource;
  callerIds?: number[];
  suggestedName?: string;
  // Items the source holds, for the subtitle; absent when a whole filter's size is unknown.
  count?: number;
  // The create answer, or nothing after a pool pack was passed on.
  onDone?: (created?: PacksCreated) => void;
}

export interface GivePackApi {
  open: (request: GivePackRequest) => void;
  close: () => void;
  // The request of the open dialog; null when it is closed.
  current: GivePackRequest | null;
}

export const GivePackContext = createContext<GivePackApi | null>(null);

export function useGivePack(): GivePackApi {
  const api = useContext(GivePackContext);
  if (!api) throw new Error("useGivePack: нет GivePackProvider");
  return api;
}
