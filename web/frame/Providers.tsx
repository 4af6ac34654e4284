import { QueryClientProvider } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { createQueryClient } from "../lib/queries/client";
import { CompanyDrawerProvider } from "../features/register";
import { GivePackProvider } from "../features/givePack";
import { LaunchProvider } from "../features/launch";

// One query cache per page load; navigation keeps it. The dialogs that any
// page can open sit inside it, outermost first.
export function Providers({ children }: { children: ReactNode }) {
  const [queryClient] = useState(createQueryClient);
  return (
    <QueryClientProvider client={queryClient}>
      <LaunchProvider>
        <GivePackProvider>
          <CompanyDrawerProvider>{children}</CompanyDrawerProvider>
        </GivePackProvider>
      </LaunchProvider>
    </QueryClientProvider>
  );
}
