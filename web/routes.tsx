import type { ComponentType } from "react";
import type { RouteObject } from "react-router";
import { MainLayout } from "./frame/MainLayout";
import { RootLayout } from "./frame/RootLayout";
import { routePaths, type RoutePath } from "./routePaths";

const pages: Record<RoutePath, () => Promise<ComponentType>> = {
  "/": () => import("./pages/overview/OverviewPage").then((m) => m.OverviewPage),
  "/registry": () => import("./pages/registry/RegistryPage").then((m) => m.RegistryPage),
  "/bases": () => import("./pages/bases/BasesPage").then((m) => m.BasesPage),
  "/bases/detail": () => import("./pages/bases-detail/BaseDetailPage").then((m) => m.BaseDetailPage),
  "/import": () => import("./pages/import/ImportPage").then((m) => m.ImportPage),
  "/control": () => import("./pages/control/ControlPage").then((m) => m.ControlPage),
  "/dyxless": () => import("./pages/dyxless/DyxlessPage").then((m) => m.DyxlessPage),
  "/bothub": () => import("./pages/bothub/BothubPage").then((m) => m.BothubPage),
  "/collect": () => import("./pages/collect/CollectPage").then((m) => m.CollectPage),
  "/collect/detail": () => import("./pages/collect-detail/CollectDetailPage").then((m) => m.CollectDetailPage),
  "/staff": () => import("./pages/staff/StaffPage").then((m) => m.StaffPage),
  "/staff/detail": () => import("./pages/staff-detail/StaffDetailPage").then((m) => m.StaffDetailPage),
  "/staff/archive": () => import("./pages/staff-archive/StaffArchivePage").then((m) => m.StaffArchivePage),
  "/birthdays": () => import("./pages/birthdays/BirthdaysPage").then((m) => m.BirthdaysPage),
  "/connection": () => import("./pages/connection/ConnectionPage").then((m) => m.ConnectionPage),
  "/access": () => import("./pages/access/AccessPage").then((m) => m.AccessPage),
};

const notFound = () => import("./pages/not-found/NotFoundPage").then((m) => m.NotFoundPage);

// Each page's code is its own chunk, loaded when its route is first matched: the first script
// carries the frame, and the router waits for the page it opens on before the first render.
// Two nested layouts around every page, the unknown ones included.
export const routes: RouteObject[] = [
  {
    Component: RootLayout,
    children: [
      {
        Component: MainLayout,
        children: [
          ...routePaths.map((path) => ({ path, lazy: async () => ({ Component: await pages[path]() }) })),
          { path: "*", lazy: async () => ({ Component: await notFound() }) },
        ],
      },
    ],
  },
];
