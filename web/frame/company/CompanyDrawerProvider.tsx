import type { ReactNode } from "react";

// Mounts the company card for every page; it holds no card yet.
export function CompanyDrawerProvider({ children }: { children: ReactNode }) {
  return <>{children}</>;
}
