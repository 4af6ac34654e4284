import { Suspense, useEffect } from "react";
import { Outlet } from "react-router";
import { deferred } from "../lib/lazyNamed";
import { AuthGate, signInForm } from "./auth/AuthGate";

// The chrome and the sign-in form are drawn only once the gate knows which
// one it opens onto, which takes the shell and the server a moment: their code
// loads meanwhile instead of delaying the first frame.
const commandCenter = deferred(() => import("./commandCenter/CommandCenter"), "CommandCenter");
const CommandCenter = commandCenter.Component;

// Every page sits behind the sign-in gate, inside the window chrome. A page
// whose code is still loading leaves the chrome standing; moving to another
// page keeps the current one until the next is ready.
export function MainLayout() {
  useEffect(() => {
    for (const part of [commandCenter, signInForm]) {
      part.load().catch(() => {
        // Drawing it reports the failure.
      });
    }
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
