import { Suspense, useEffect, type MouseEvent } from "react";
import { Outlet } from "react-router";
import { deferred } from "../lib/lazyNamed";
import { AuthGate, signInForm } from "./auth/AuthGate";

// The chrome and the sign-in form are drawn only once the gate knows which
// one it opens onto, which takes the shell and the server a moment: their code
// loads meanwhile instead of delaying the first frame.
const commandCenter = deferred(() => import("./commandCenter/CommandCenter"), "CommandCenter");
const CommandCenter = commandCenter.Component;

const pageAreaId = "page-area";

// Past the sections and the launches straight into the page; shown only
// while it has the focus.
function SkipToPage() {
  const skip = (event: MouseEvent<HTMLAnchorElement>) => {
    event.preventDefault();
    document.getElementById(pageAreaId)?.focus();
  };
  return (
    <a
      href={`#${pageAreaId}`}
      onClick={skip}
      className="sr-only text-label-sm text-text-strong-950 outline-none focus:not-sr-only focus:fixed focus:top-2 focus:left-2 focus:z-50 focus:rounded-lg focus:bg-bg-white-0 focus:px-3 focus:py-2 focus:shadow-regular-md focus:ring-1 focus:ring-stroke-soft-200 focus:ring-inset focus-visible:shadow-focus-primary"
    >
      Перейти к содержимому
    </a>
  );
}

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
        <SkipToPage />
        <CommandCenter>
          {/* The page area fills the scroll container, which scrolls whatever the page draws below it. */}
          <main id={pageAreaId} tabIndex={-1} className="h-full outline-none">
            <Suspense fallback={null}>
              <Outlet />
            </Suspense>
          </main>
        </CommandCenter>
      </Suspense>
    </AuthGate>
  );
}
