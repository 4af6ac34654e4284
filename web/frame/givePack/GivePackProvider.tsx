import type { ReactNode } from "react";

// Mounts the give-pack dialog for every page; it holds no dialog yet.
export function GivePackProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
