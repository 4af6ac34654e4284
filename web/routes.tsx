import type { ComponentType } from "react";
import type { RouteObject } from "react-router";
import { MainLayout } from "./frame/MainLayout";
import { RootLayout } from "./frame/RootLayout";
import { AccessPage } from "./pages/access/AccessPage";
import { BaseDetailPage } from "./pages/bases-detail/BaseDetailPage";
import { BasesPage } from "./pages/bases/BasesPage";
import { BirthdaysPage } from "./pages/birthdays/BirthdaysPage";
import { BothubPage } from "./pages/bothub/BothubPage";
import { CollectDetailPage } from "./pages/collect-detail/CollectDetailPage";
import { CollectPage } from "./pages/collect/CollectPage";
import { ConnectionPage } from "./pages/connection/ConnectionPage";
import { ControlPage } from "./pages/control/ControlPage";
import { DyxlessPage } from "./pages/dyxless/DyxlessPage";
import { ImportPage } from "./pages/import/ImportPage";
import { NotFoundPage } from "./pages/not-found/NotFoundPage";
import { OverviewPage } from "./pages/overview/OverviewPage";
import { RegistryPage } from "./pages/registry/RegistryPage";
import { StaffArchivePage } from "./pages/staff-archive/StaffArchivePage";
import { StaffDetailPage } from "./pages/staff-detail/StaffDetailPage";
import { StaffPage } from "./pages/staff/StaffPage";
import { routePaths, type RoutePath } from "./routePaths";

const pages: Record<RoutePath, ComponentType> = {
  "/": OverviewPage,
  "/registry": RegistryPage,
  "/bases": BasesPage,
  "/bases/detail": BaseDetailPage,
  "/import": ImportPage,
  "/control": ControlPage,
  "/dyxless": DyxlessPage,
  "/bothub": BothubPage,
  "/collect": CollectPage,
  "/collect/detail": CollectDetailPage,
  "/staff": StaffPage,
  "/staff/detail": StaffDetailPage,
  "/staff/archive": StaffArchivePage,
  "/birthdays": BirthdaysPage,
  "/connection": ConnectionPage,
  "/access": AccessPage,
};

// Two nested layouts around every page, the unknown ones included.
export const routes: RouteObject[] = [
  {
    Component: RootLayout,
    children: [
      {
        Component: MainLayout,
        children: [
          ...routePaths.map((path) => ({ path, Component: pages[path] })),
          { path: "*", Component: NotFoundPage },
        ],
      },
    ],
  },
];
