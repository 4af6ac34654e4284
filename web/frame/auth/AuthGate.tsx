import { useQueryClient } from "@tanstack/react-query";
import { Suspense, useEffect, type ReactNode } from "react";
import { queryKeys } from "../../lib/queries/keys";
import { useMe, useServerSettings } from "../../lib/queries/identity";
import { deferred } from "../../lib/lazyNamed";
import { dragRegion, startWindowDrag } from "../commandCenter/windowDrag";
import { useHeldFailures } from "../kit/QueryFailure";
import { gateState, isPreviousUsersData } from "./gateState";

// Loaded on demand: the main layout starts it while the gate waits.
export const signInForm = deferred(() => import("./SignInForm"), "SignInForm");
const SignInForm = signInForm.Component;

// Shows nothing of the service until the shell holds a key the server
// accepts; while it does not, the sign-in form stands in for the application
// and no server data stays cached.
export function AuthGate({ children }: { children: ReactNode }) {
  const client = useQueryClient();
  const settings = useServerSettings();
  const me = useMe(settings.data?.hasToken === true);
  // A failed answer of the shell stays failed while it is asked again, so the window does not
  // blank out for the retry.
  const [settingsFailure] = useHeldFailures([settings]);
  const state = gateState({ status: settingsFailure ? "error" : settings.status, data: settings.data }, me.error);

  useEffect(() => {
    if (state === "signedOut" || state === "rejected") {
      client.removeQueries({ predicate: (query) => isPreviousUsersData(query.queryKey) });
    }
  }, [state, client]);

  const waiting = <div {...dragRegion} onMouseDown={startWindowDrag} data-slot="auth-waiting" className="app-canvas h-screen" />;
  if (state === "waiting") return waiting;
  if (state === "signedOut" || state === "rejected") {
    return (
      <Suspense fallback={waiting}>
        <SignInForm
          baseUrl={settings.data?.baseUrl ?? ""}
          rejected={state === "rejected"}
          onSignedIn={(view, user) => {
            client.setQueryData(queryKeys.settings(), view);
            client.setQueryData(queryKeys.me(), user);
          }}
        />
      </Suspense>
    );
  }
  return <>{children}</>;
}
