import type { ComponentProps, ElementType } from "react";
import { cloneChildrenWithProps, tv } from "./utils";

const ALERT_ICON = "AlertIcon";

export type AlertVariant = "filled" | "light" | "lighter" | "stroke";
export type AlertStatus = "error" | "warning" | "success" | "information" | "feature";
export type AlertSize = "xsmall" | "small" | "large";

// The feature status draws in the faded colours.
export const alertVariants = tv({
  slots: {
    root: "flex w-full items-start",
    icon: "shrink-0",
  },
  variants: {
    variant: {
      filled: { root: "text-static-white", icon: "text-static-white" },
      light: { root: "text-text-strong-950" },
      lighter: { root: "text-text-strong-950" },
      stroke: { root: "bg-bg-white-0 text-text-strong-950 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200" },
    },
    status: {
      error: { icon: "text-error-base" },
      warning: { icon: "text-warning-base" },
      success: { icon: "text-success-base" },
      information: { icon: "text-information-base" },
      feature: { icon: "text-faded-base" },
    },
    size: {
      xsmall: { root: "gap-2 rounded-lg p-2 text-paragraph-xs", icon: "size-4" },
      small: { root: "gap-2 rounded-lg px-2.5 py-2 text-paragraph-sm", icon: "size-5" },
      large: { root: "gap-3 rounded-xl p-3.5 pb-4 text-paragraph-sm", icon: "size-5" },
    },
  },
  compoundVariants: [
    { variant: "filled", status: "error", class: { root: "bg-error-base", icon: "text-static-white" } },
    { variant: "filled", status: "warning", class: { root: "bg-warning-base", icon: "text-static-white" } },
    { variant: "filled", status: "success", class: { root: "bg-success-base", icon: "text-static-white" } },
    { variant: "filled", status: "information", class: { root: "bg-information-base", icon: "text-static-white" } },
    { variant: "filled", status: "feature", class: { root: "bg-faded-base", icon: "text-static-white" } },
    { variant: "light", status: "error", class: { root: "bg-error-light" } },
    { variant: "light", status: "warning", class: { root: "bg-warning-light" } },
    { variant: "light", status: "success", class: { root: "bg-success-light" } },
    { variant: "light", status: "information", class: { root: "bg-information-light" } },
    { variant: "light", status: "feature", class: { root: "bg-faded-light" } },
    { variant: "lighter", status: "error", class: { root: "bg-error-lighter" } },
    { variant: "lighter", status: "warning", class: { root: "bg-warning-lighter" } },
    { variant: "lighter", status: "success", class: { root: "bg-success-lighter" } },
    { variant: "lighter", status: "information", class: { root: "bg-information-lighter" } },
    { variant: "lighter", status: "feature", class: { root: "bg-faded-lighter" } },
  ],
  defaultVariants: { variant: "filled", status: "information", size: "small" },
});

interface AlertSharedProps {
  variant?: AlertVariant;
  status?: AlertStatus;
  size?: AlertSize;
}

export type AlertRootProps = ComponentProps<"div"> & AlertSharedProps;

export function AlertRoot({ variant, status, size, className, children, ...rest }: AlertRootProps) {
  const { root } = alertVariants({ variant, status, size });
  return (
    <div
      data-slot="alert"
      data-variant={variant ?? "filled"}
      data-status={status ?? "information"}
      data-size={size ?? "small"}
      className={root({ class: className })}
      {...rest}
    >
      {cloneChildrenWithProps(children, { displayNames: [ALERT_ICON], props: { variant, status, size } })}
    </div>
  );
}

export type AlertIconProps = ComponentProps<"svg"> & AlertSharedProps & { as?: ElementType };

export function AlertIcon({ as: Icon = "div", variant, status, size, className, ...rest }: AlertIconProps) {
  const { icon } = alertVariants({ variant, status, size });
  return <Icon data-slot="alert-icon" aria-hidden="true" className={icon({ class: className })} {...rest} />;
}
AlertIcon.displayName = ALERT_ICON;
