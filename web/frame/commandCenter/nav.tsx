import { Bot, Building2, Cable, Cake, CircleHelp, Database, FileUp, KeyRound, LayoutGrid, MapPin, Users } from "lucide-react";
import type { ComponentType } from "react";
import { TelegramIcon } from "../kit/TelegramIcon";

export type NavId =
  | "overview"
  | "registry"
  | "bases"
  | "dyxless"
  | "bothub"
  | "collect"
  | "birthdays"
  | "staff"
  | "control"
  | "import"
  | "connection"
  | "access";

export type NavGroup = "data" | "systems" | "people";

export interface NavEntry {
  id: NavId;
  label: string;
  route: string;
  placement: "top" | "menu";
  group?: NavGroup;
  ownerOnly: boolean;
  icon: ComponentType<{ className?: string; size?: number }>;
}

// The sections in display order: "top" entries are the navigation, "menu"
// entries live in the account menu.
export const NAV: readonly NavEntry[] = [
  { id: "overview", label: "Обзор", route: "/", placement: "top", group: "data", ownerOnly: false, icon: LayoutGrid },
  { id: "registry", label: "Реестр", route: "/registry", placement: "top", group: "data", ownerOnly: false, icon: Building2 },
  { id: "bases", label: "Базы", route: "/bases", placement: "top", group: "data", ownerOnly: false, icon: Database },
  { id: "dyxless", label: "Духлес", route: "/dyxless", placement: "top", group: "systems", ownerOnly: false, icon: TelegramIcon },
  { id: "bothub", label: "BotHub", route: "/bothub", placement: "top", group: "systems", ownerOnly: false, icon: Bot },
  { id: "collect", label: "Гео сбор", route: "/collect", placement: "top", group: "systems", ownerOnly: false, icon: MapPin },
  { id: "birthdays", label: "Дни рождения", route: "/birthdays", placement: "top", group: "people", ownerOnly: false, icon: Cake },
  { id: "staff", label: "Сотрудники", route: "/staff", placement: "top", group: "people", ownerOnly: false, icon: Users },
  { id: "control", label: "Под вопросом", route: "/control", placement: "menu", ownerOnly: false, icon: CircleHelp },
  { id: "import", label: "Импорт", route: "/import", placement: "menu", ownerOnly: false, icon: FileUp },
  { id: "connection", label: "Подключение", route: "/connection", placement: "menu", ownerOnly: false, icon: Cable },
  { id: "access", label: "Доступы", route: "/access", placement: "menu", ownerOnly: true, icon: KeyRound },
];

export const topEntries = NAV.filter((entry) => entry.placement === "top");
export const menuEntries = NAV.filter((entry) => entry.placement === "menu");

// "/" is current only on "/"; any other route also on the paths below it,
// never on a path that merely begins with the same letters.
export function isCurrentRoute(route: string, path: string): boolean {
  if (route === "/") return path === "/";
  return path === route || path.startsWith(`${route}/`);
}

export function navEntry(id: string): NavEntry {
  const entry = NAV.find((candidate) => candidate.id === id);
  if (!entry) throw new Error(`Нет раздела «${id}» в NAV`);
  return entry;
}
