import { useEffect, useState, type ComponentType } from "react";
import { matchPath, useLocation, type RouteObject } from "react-router";
import { MainLayout } from "./frame/MainLayout";
import { RootLayout } from "./frame/RootLayout";
import { AppError, PageLoadError, RouteError } from "./frame/RouteError";
import { deferred, type Deferred } from "./lib/lazyNamed";
import { routePaths, type RoutePath } from "./routePaths";

// Each page is a chunk of its own, loaded when first drawn or, for the page at
// the address the window opens on, as soon as the frame is up.
const loaders = import.meta.glob<Record<string, ComponentType>>("./pages/*/*Page.tsx");

// The page module (its export is named like the file) each route draws.
const pageModules: Record<RoutePath, string> = {
  "/": "pages/overview/OverviewPage.tsx",
  "/registry": "pages/registry/RegistryPage.tsx",
  "/bases": "pages/bases/BasesPage.tsx",
  "/bases/detail": "pages/bases-detail/BaseDetailPage.tsx",
  "/import": "pages/import/ImportPage.tsx",
  "/control": "pages/control/ControlPage.tsx",
  "/dyxless": "pages/dyxless/DyxlessPage.tsx",
  "/bothub": "pages/bothub/BothubPage.tsx",
  "/collect": "pages/collect/CollectPage.tsx",
  "/collect/detail": "pages/collect-detail/CollectDetailPage.tsx",
  "/staff": "pages/staff/StaffPage.tsx",
  "/staff/detail": "pages/staff-detail/StaffDetailPage.tsx",
  "/staff/archive": "pages/staff-archive/StaffArchivePage.tsx",
  "/birthdays": "pages/birthdays/BirthdaysPage.tsx",
  "/connection": "pages/connection/ConnectionPage.tsx",
  "/access": "pages/access/AccessPage.tsx",
};

function page(module: string): Deferred<object> {
  const load = loaders[`./${module}`];
  if (!load) throw new Error(`no page module ${module}`);
  const fetched = () =>
    load().catch((cause: unknown) => {
      throw new PageLoadError(module, cause);
    });
  return deferred(fetched, module.slice(module.lastIndexOf("/") + 1, -".tsx".length));
}

const pages = Object.fromEntries(routePaths.map((path) => [path, page(pageModules[path])])) as Record<RoutePath, Deferred<object>>;
const notFound = page("pages/not-found/NotFoundPage.tsx");

// The sign-in gate waits on the server before it opens; the page behind it
// loads meanwhile.
function Main() {
  const { pathname } = useLocation();
  // Only the address the window opened on: later ones load as they are opened.
  const [openedOn] = useState(pathname);
  useEffect(() => {
    const path = routePaths.find((route) => matchPath(route, openedOn));
    (path ? pages[path] : notFound).load().catch(() => {
      // Drawing the page reports the failure.
    });
  }, [openedOn]);
  return <MainLayout />;
}

// Two nested layouts around the pages. A page that fails to draw shows its
// failure in its own place inside the frame; a failure of the frame itself
// replaces the window with a way to start again.
export function framed(pageRoutes: readonly RouteObject[]): RouteObject[] {
  return [
    {
      Component: RootLayout,
      ErrorBoundary: AppError,
      children: [
        {
          Component: Main,
          ErrorBoundary: AppError,
          children: pageRoutes.map((route) => ({ ...route, ErrorBoundary: RouteError })),
        },
      ],
    },
  ];
}

// Every page, the unknown ones included.
export const routes: RouteObject[] = framed([
  ...routePaths.map((path) => ({ path, Component: pages[path].Component })),
  { path: "*", Component: notFound.Component },
]);
