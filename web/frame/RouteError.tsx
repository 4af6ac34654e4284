import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { Link, useLocation, useNavigate, useRouteError } from "react-router";
import { isPreviousUsersData } from "./auth/gateState";

// What shows when drawing fails: a page inside the frame, or the frame itself.
// These screens are part of the first script and draw with the theme's
// classes alone, without the kit: they must show even when code loaded on
// demand is missing or broken, and the first script stays small.

// A page whose code could not be fetched: only loading the application again
// brings it, since the engine keeps a failed import.
export class PageLoadError extends Error {
  constructor(module: string, cause: unknown) {
    super(`the page module ${module} did not load`, { cause });
    this.name = "PageLoadError";
  }
}

// Whatever the broken page read may be what broke it, and its queries may be
// shared with the frame: every query but the account's starts over, so the
// page draws again from fresh answers rather than the cached ones.
export function refreshForRetry(client: QueryClient): void {
  void client.resetQueries({ predicate: (query) => isPreviousUsersData(query.queryKey) });
}

const action =
  "inline-flex h-9 items-center justify-center rounded-lg px-3 text-label-sm text-text-sub-600 whitespace-nowrap outline-none transition duration-200 ease-out hover:bg-bg-weak-50 hover:text-text-strong-950 focus-visible:text-text-strong-950 focus-visible:shadow-focus-primary disabled:pointer-events-none disabled:text-text-disabled-300 aria-disabled:pointer-events-none aria-disabled:text-text-disabled-300";
const strokeAction = `${action} bg-bg-white-0 shadow-regular-xs ring-1 ring-stroke-soft-200 ring-inset`;

function Failure({ title, busy, onRetry, home }: { title: string; busy: boolean; onRetry: () => void; home: ReactNode }) {
  return (
    <div className="flex flex-col items-center justify-center gap-4 px-4 py-12 text-center">
      <div className="flex max-w-[380px] flex-col items-center gap-1">
        <h1 className="text-label-md text-text-strong-950">{title}</h1>
        <p className="text-paragraph-sm text-text-sub-600">Попробуйте ещё раз или вернитесь на главную.</p>
      </div>
      <div className="flex items-center gap-2">
        {/* Busy, it keeps the focus it has: a disabled button would drop it to the page. */}
        <button type="button" className={strokeAction} aria-disabled={busy || undefined} onClick={busy ? undefined : onRetry}>
          {busy ? "Минутку…" : "Повторить"}
        </button>
        {home}
      </div>
    </div>
  );
}

// A page that failed to draw, in its own place inside the window chrome: the
// sections, the search and the launches stay, and moving to another page
// leaves the failure behind.
export function RouteError() {
  const error = useRouteError();
  const client = useQueryClient();
  const navigate = useNavigate();
  const location = useLocation();
  const [busy, setBusy] = useState(false);

  const retry = () => {
    setBusy(true);
    if (error instanceof PageLoadError) {
      window.location.reload();
      return;
    }
    refreshForRetry(client);
    // The same address anew: the router draws the page again.
    void navigate(
      { pathname: location.pathname, search: location.search, hash: location.hash },
      { replace: true, state: location.state as unknown },
    );
  };

  return (
    <div data-slot="route-error" className="mx-auto w-full max-w-[1360px] px-6 pt-5 pb-10">
      <Failure
        title="Не удалось открыть страницу"
        busy={busy}
        onRetry={retry}
        home={
          <Link to="/" className={action}>
            На главную
          </Link>
        }
      />
    </div>
  );
}

// A failure outside the page area: nothing of the frame can be trusted, so
// both ways out load the application again.
export function AppError() {
  const [busy, setBusy] = useState(false);
  return (
    <div data-slot="app-error" className="app-canvas flex h-screen items-center justify-center">
      <Failure
        title="Не удалось показать приложение"
        busy={busy}
        onRetry={() => {
          setBusy(true);
          window.location.reload();
        }}
        home={
          <button type="button" className={action} onClick={() => window.location.assign("/")}>
            На главную
          </button>
        }
      />
    </div>
  );
}
