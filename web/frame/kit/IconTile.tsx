import type { ComponentProps, ElementType } from "react";
import { tv } from "./utils";

export type IconTileSize = 24 | 32 | 40 | 48 | 64;
export type IconTileTone =
  "neutral" | "surface" | "primary" | "success" | "warning" | "error" | "information" | "faded" | "solid" | "live" | "plain";

export const iconTileVariants = tv({
  slots: {
    root: "flex shrink-0 items-center justify-center",
    icon: "shrink-0",
  },
  variants: {
    size: {
      24: { root: "size-6 rounded-md", icon: "size-3" },
      32: { root: "size-8 rounded-lg", icon: "size-4" },
      40: { root: "size-10 rounded-10", icon: "size-5" },
      48: { root: "size-12 rounded-xl", icon: "size-6" },
      64: { root: "size-16 rounded-2xl", icon: "size-8" },
    },
    tone: {
      neutral: { root: "bg-bg-white-0 text-text-sub-600 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200" },
      surface: { root: "bg-bg-weak-50 text-text-sub-600 ring-1 ring-inset ring-stroke-soft-200" },
      primary: { root: "bg-primary-alpha-10 text-primary-base" },
      success: { root: "bg-success-lighter text-success-base" },
      warning: { root: "bg-warning-lighter text-warning-base" },
      error: { root: "bg-error-lighter text-error-base" },
      information: { root: "bg-information-lighter text-information-base" },
      faded: { root: "bg-faded-lighter text-faded-base" },
      solid: { root: "bg-bg-strong-950 text-text-white-0" },
      live: { root: "bg-success-base text-static-white" },
      plain: { root: "text-text-sub-600" },
    },
  },
  defaultVariants: { size: 40, tone: "neutral" },
});

export type IconTileProps = ComponentProps<"div"> & {
  icon?: ElementType;
  size?: IconTileSize;
  tone?: IconTileTone;
};

export function IconTile({ icon: Icon, size, tone, className, children, ...rest }: IconTileProps) {
  const { root, icon } = iconTileVariants({ size, tone });
  return (
    <div data-slot="icon-tile" data-size={size ?? 40} data-tone={tone ?? "neutral"} className={root({ class: className })} {...rest}>
      {Icon ? <Icon className={icon()} aria-hidden="true" /> : children}
    </div>
  );
}
