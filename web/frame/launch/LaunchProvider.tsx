import type { ReactNode } from "react";

// Mounts the launch dialog for every page. Until the dialog exists it provides
// no opener, so `useLaunchOpener` falls back to the "arkvel:launch" event.
export function LaunchProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
