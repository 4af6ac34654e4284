import { Outlet } from "react-router";
import { FocusKeeper } from "./kit/focusKeeper";
import { TooltipProvider } from "./kit/TooltipProvider";
import { NativeReady } from "./NativeReady";
import { Providers } from "./Providers";
import { ThemeProvider } from "./ThemeProvider";
import { UpdateNotice } from "./update/UpdateNotice";

// Every route renders inside this layout; changing the route swaps only the
// innermost page, so the cache, the dialogs and the update notice survive.
export function RootLayout() {
  // The readiness notice goes first: its effect then runs ahead of the others,
  // which start loading what the first frame does not show.
  return (
    <>
      <NativeReady />
      <FocusKeeper />
      <ThemeProvider>
        <TooltipProvider>
          <Providers>
            <Outlet />
          </Providers>
          <UpdateNotice />
        </TooltipProvider>
      </ThemeProvider>
    </>
  );
}
