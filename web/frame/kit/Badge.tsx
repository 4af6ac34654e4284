import { Slot } from "radix-ui";
import type { ComponentProps, ElementType } from "react";
import { cloneChildrenWithProps, tv } from "./utils";

const BADGE_ICON = "BadgeIcon";
const BADGE_DOT = "BadgeDot";

export type BadgeColor = "gray" | "blue" | "orange" | "red" | "green" | "yellow" | "purple" | "sky" | "pink" | "teal";
export type BadgeVariant = "filled" | "light" | "lighter" | "stroke";
export type BadgeSize = "small" | "medium";

// Each colour name draws from one token family; the class names are written
// out whole so the style sheet generator finds them. Text on a filled or faint
// ground uses the family's badge tokens, which keep small text readable.
const colorClasses: Record<BadgeColor, Record<BadgeVariant, string>> = {
  gray: {
    filled: "bg-faded-solid text-static-white",
    light: "bg-faded-light text-faded-dark",
    lighter: "bg-faded-lighter text-faded-ink",
    stroke: "ring-faded-base text-faded-ink",
  },
  blue: {
    filled: "bg-information-solid text-static-white",
    light: "bg-information-light text-information-dark",
    lighter: "bg-information-lighter text-information-ink",
    stroke: "ring-information-base text-information-ink",
  },
  orange: {
    filled: "bg-warning-solid text-static-white",
    light: "bg-warning-light text-warning-dark",
    lighter: "bg-warning-lighter text-warning-ink",
    stroke: "ring-warning-base text-warning-ink",
  },
  red: {
    filled: "bg-error-solid text-static-white",
    light: "bg-error-light text-error-dark",
    lighter: "bg-error-lighter text-error-ink",
    stroke: "ring-error-base text-error-ink",
  },
  green: {
    filled: "bg-success-solid text-static-white",
    light: "bg-success-light text-success-dark",
    lighter: "bg-success-lighter text-success-ink",
    stroke: "ring-success-base text-success-ink",
  },
  yellow: {
    filled: "bg-away-solid text-static-white",
    light: "bg-away-light text-away-dark",
    lighter: "bg-away-lighter text-away-ink",
    stroke: "ring-away-base text-away-ink",
  },
  purple: {
    filled: "bg-feature-solid text-static-white",
    light: "bg-feature-light text-feature-dark",
    lighter: "bg-feature-lighter text-feature-ink",
    stroke: "ring-feature-base text-feature-ink",
  },
  sky: {
    filled: "bg-verified-solid text-static-white",
    light: "bg-verified-light text-verified-dark",
    lighter: "bg-verified-lighter text-verified-ink",
    stroke: "ring-verified-base text-verified-ink",
  },
  pink: {
    filled: "bg-highlighted-solid text-static-white",
    light: "bg-highlighted-light text-highlighted-dark",
    lighter: "bg-highlighted-lighter text-highlighted-ink",
    stroke: "ring-highlighted-base text-highlighted-ink",
  },
  teal: {
    filled: "bg-stable-solid text-static-white",
    light: "bg-stable-light text-stable-dark",
    lighter: "bg-stable-lighter text-stable-ink",
    stroke: "ring-stable-base text-stable-ink",
  },
};

export const badgeVariants = tv({
  slots: {
    root: "inline-flex h-5 shrink-0 items-center justify-center gap-1.5 whitespace-nowrap rounded-full tabular-nums transition duration-200 ease-out",
    icon: "-mx-1 shrink-0",
    dot: "-mx-1 flex shrink-0 items-center justify-center before:size-1 before:rounded-full before:bg-current",
  },
  variants: {
    size: {
      small: { root: "px-2 text-subheading-2xs uppercase", icon: "size-3", dot: "size-4" },
      medium: { root: "px-2 text-label-xs", icon: "size-4", dot: "size-4" },
    },
    variant: { filled: {}, light: {}, lighter: {}, stroke: { root: "ring-1 ring-inset" } },
    color: Object.fromEntries(Object.keys(colorClasses).map((color) => [color, {}])) as Record<BadgeColor, object>,
    square: { true: { root: "px-0" } },
    disabled: {
      true: { root: "pointer-events-none bg-transparent text-text-disabled-300 ring-1 ring-inset ring-stroke-soft-200" },
    },
  },
  compoundVariants: [
    { size: "small", square: true, class: { root: "min-w-4" } },
    { size: "medium", square: true, class: { root: "min-w-5" } },
  ],
  defaultVariants: { variant: "filled", size: "small", color: "gray" },
});

interface BadgeSharedProps {
  variant?: BadgeVariant;
  size?: BadgeSize;
  color?: BadgeColor;
  square?: boolean;
  disabled?: boolean;
}

export type BadgeRootProps = Omit<ComponentProps<"div">, "color"> & BadgeSharedProps & { asChild?: boolean };

export function BadgeRoot({ asChild, variant, size, color, square, disabled, className, children, ...rest }: BadgeRootProps) {
  const Component = asChild ? Slot.Root : "div";
  const { root } = badgeVariants({ variant, size, color, square, disabled });
  const tint = disabled ? "" : colorClasses[color ?? "gray"][variant ?? "filled"];
  return (
    <Component
      data-slot="badge"
      data-variant={variant ?? "filled"}
      data-size={size ?? "small"}
      data-color={color ?? "gray"}
      aria-disabled={disabled || undefined}
      className={root({ class: [tint, className] })}
      {...rest}
    >
      {cloneChildrenWithProps(children, { displayNames: [BADGE_ICON, BADGE_DOT], props: { size } })}
    </Component>
  );
}

export type BadgeIconProps = ComponentProps<"svg"> & { as?: ElementType; size?: BadgeSize };

export function BadgeIcon({ as: Icon = "div", size, className, ...rest }: BadgeIconProps) {
  const { icon } = badgeVariants({ size });
  return <Icon data-slot="badge-icon" aria-hidden="true" className={icon({ class: className })} {...rest} />;
}
BadgeIcon.displayName = BADGE_ICON;

export type BadgeDotProps = ComponentProps<"div"> & { size?: BadgeSize };

export function BadgeDot({ size, className, ...rest }: BadgeDotProps) {
  const { dot } = badgeVariants({ size });
  return <div data-slot="badge-dot" aria-hidden="true" className={dot({ class: className })} {...rest} />;
}
BadgeDot.displayName = BADGE_DOT;
