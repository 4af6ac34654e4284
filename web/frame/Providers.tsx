import { QueryClientProvider } from "@tanstack/react-query";
import { createQueryClient } from "../lib/queries/client";
import { useState, type ReactNode } from "react";

// One query cache per page load; navigation keeps it.
export function Providers({ children }: { children: ReactNode }) {
  const [queryClient] = useState(createQueryClient);
  return <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>;
}
