import { Suspense, useEffect } from "react";
import { Outlet } from "react-router";
import { deferred } from "../lib/lazyNamed";
import { AuthGate } from "./auth/AuthGate";

// The chrome is drawn only past the sign-in gate, which first waits on the
// server: its code loads meanwhile instead of delaying the first frame.
const commandCenter = deferred(() => import("./commandCenter/CommandCenter"), "CommandCenter");
const CommandCenter = commandCenter.Component;

// Every page sits behind the sign-in gate, inside the window chrome. A page
// whose code is still loading leaves the chrome standing; moving to another
// page keeps the current one until the next is ready.
export function MainLayout() {
  useEffect(() => {
    commandCenter.load().catch(() => {
      // Drawing the chrome reports the failure.
    });
  }, []);
  return (
    <AuthGate>
      <Suspense fallback={null}>
        <CommandCenter>
          <Suspense fallback={null}>
            <Outlet />
          </Suspense>
        </CommandCenter>
      </Suspense>
    </AuthGate>
  );
}
