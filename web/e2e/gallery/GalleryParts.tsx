import { Building2, Users } from "lucide-react";
import { type ReactNode } from "react";
import type { Tone } from "../../lib/vocab";
import { type AlertStatus, type AlertVariant } from "../../frame/kit/Alert";
import { type BadgeColor, type BadgeVariant } from "../../frame/kit/Badge";
import { type ButtonMode, type ButtonSize, type ButtonVariant } from "../../frame/kit/Button";
import { type IconTileSize, type IconTileTone } from "../../frame/kit/IconTile";
import { type Segment } from "../../frame/kit/SegmentBar";
import { type StatCell } from "../../frame/kit/StatCells";

// The gallery's section frame and the samples its kit view draws.

export function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-subheading-xs text-text-soft-400 uppercase">{title}</h2>
      {children}
    </section>
  );
}

export function Row({ children }: { children: ReactNode }) {
  return <div className="flex flex-wrap items-center gap-3">{children}</div>;
}

export const buttonVariants: ButtonVariant[] = ["primary", "neutral", "error"];
export const buttonModes: ButtonMode[] = ["filled", "stroke", "lighter", "ghost"];
export const buttonSizes: ButtonSize[] = ["medium", "small", "xsmall", "xxsmall"];
export const badgeVariants: BadgeVariant[] = ["filled", "light", "lighter", "stroke"];
export const badgeColors: BadgeColor[] = ["gray", "blue", "orange", "red", "green", "yellow", "purple", "sky", "pink", "teal"];
export const alertVariants: AlertVariant[] = ["filled", "light", "lighter", "stroke"];
export const alertStatuses: AlertStatus[] = ["error", "warning", "success", "information", "feature"];
export const tones: Tone[] = ["success", "warning", "error", "feature", "information", "away", "faded"];
export const tileTones: IconTileTone[] = [
  "neutral",
  "surface",
  "primary",
  "success",
  "warning",
  "error",
  "information",
  "faded",
  "solid",
  "live",
  "plain",
];
export const tileSizes: IconTileSize[] = [24, 32, 40, 48, 64];

// Written out whole so the style sheet generator sees them.
export const typeSamples = [
  "text-title-h3",
  "text-title-h4",
  "text-title-h5",
  "text-title-h6",
  "text-label-lg",
  "text-label-md",
  "text-label-sm",
  "text-label-xs",
  "text-paragraph-sm",
  "text-paragraph-xs",
  "text-subheading-xs",
  "text-subheading-2xs",
];

export const swatches = [
  "bg-bg-strong-950",
  "bg-bg-surface-800",
  "bg-bg-sub-300",
  "bg-bg-soft-200",
  "bg-bg-weak-50",
  "bg-bg-white-0",
  "bg-bg-canvas",
  "bg-bg-elevated",
  "bg-bg-field",
  "bg-bg-sunken",
  "bg-primary-base",
  "bg-primary-alpha-24",
  "bg-faded-light",
  "bg-information-light",
  "bg-warning-light",
  "bg-error-light",
  "bg-success-light",
  "bg-away-light",
  "bg-feature-light",
  "bg-verified-light",
  "bg-highlighted-light",
  "bg-stable-light",
  "bg-overlay",
  "bg-illustration-sub-300",
];

export const statCells: StatCell[] = [
  {
    key: "places",
    label: "Мест найдено",
    icon: Building2,
    value: "12 480",
    sub: "из 20 000",
    badge: { label: "Идёт", tone: "success", live: true },
    meter: [
      { tone: "success", value: 0.45 },
      { tone: "warning", value: 0.15 },
    ],
  },
  { key: "phones", label: "С телефоном", icon: Users, value: "3 210", badge: { label: "26 %", tone: "primary" } },
  { key: "errors", label: "Ошибки", value: "7", badge: { label: "Внимание", tone: "error" }, onClick: () => {} },
  { key: "loading", label: "Загрузка", value: "—", loading: true },
];

export const segments: Segment[] = [
  { key: "found", label: "Найдено", value: 420, color: "bg-success-base" },
  { key: "review", label: "Под вопросом", value: 130, color: "bg-feature-base" },
  { key: "none", label: "Нет данных", value: 90, color: "bg-faded-base" },
];
