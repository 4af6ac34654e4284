import { Slot } from "radix-ui";
import type { ComponentProps, ElementType, MouseEvent } from "react";
import { cloneChildrenWithProps, tv } from "./utils";

const BUTTON_ICON = "ButtonIcon";

// What a button whose work is running says instead of its label.
export const busyLabel = "Минутку…";

export const buttonVariants = tv({
  slots: {
    root: [
      "group relative inline-flex items-center justify-center whitespace-nowrap outline-none",
      "transition duration-200 ease-out focus:outline-none",
      "disabled:pointer-events-none disabled:bg-bg-weak-50 disabled:text-text-disabled-300 disabled:shadow-none disabled:ring-transparent",
      // A busy button looks disabled but keeps the focus it has.
      "aria-disabled:pointer-events-none aria-disabled:bg-bg-weak-50 aria-disabled:text-text-disabled-300 aria-disabled:shadow-none aria-disabled:ring-transparent",
    ],
    icon: "flex size-5 shrink-0 items-center justify-center",
  },
  variants: {
    variant: { primary: {}, neutral: {}, error: {} },
    mode: {
      filled: {},
      stroke: { root: "ring-1 ring-inset" },
      lighter: { root: "ring-1 ring-inset" },
      ghost: { root: "ring-1 ring-inset" },
    },
    size: {
      medium: { root: "h-10 gap-3 rounded-10 px-3.5 text-label-sm", icon: "-mx-1" },
      small: { root: "h-9 gap-3 rounded-lg px-3 text-label-sm", icon: "-mx-1" },
      xsmall: { root: "h-8 gap-2.5 rounded-lg px-2.5 text-label-sm", icon: "-mx-1" },
      xxsmall: { root: "h-7 gap-2.5 rounded-lg px-2 text-label-sm", icon: "-mx-1" },
    },
  },
  compoundVariants: [
    {
      variant: "primary",
      mode: "filled",
      class: { root: "bg-primary-base text-static-white hover:bg-primary-darker focus-visible:shadow-focus-primary" },
    },
    {
      variant: "primary",
      mode: "stroke",
      class: {
        root: "bg-bg-white-0 text-primary-base ring-primary-base hover:bg-primary-alpha-10 hover:ring-transparent focus-visible:shadow-focus-primary",
      },
    },
    {
      variant: "primary",
      mode: "lighter",
      class: {
        root: "bg-primary-alpha-10 text-primary-base ring-transparent hover:bg-bg-white-0 hover:ring-primary-base focus-visible:bg-bg-white-0 focus-visible:ring-primary-base focus-visible:shadow-focus-primary",
      },
    },
    {
      variant: "primary",
      mode: "ghost",
      class: {
        root: "bg-transparent text-primary-base ring-transparent hover:bg-primary-alpha-10 focus-visible:bg-bg-white-0 focus-visible:ring-primary-base focus-visible:shadow-focus-primary",
      },
    },
    {
      variant: "neutral",
      mode: "filled",
      class: { root: "bg-bg-strong-950 text-text-white-0 hover:bg-bg-surface-800 focus-visible:shadow-focus-primary" },
    },
    {
      variant: "neutral",
      mode: "stroke",
      class: {
        root: "bg-bg-white-0 text-text-sub-600 shadow-regular-xs ring-stroke-soft-200 hover:bg-bg-weak-50 hover:text-text-strong-950 hover:shadow-none hover:ring-transparent focus-visible:text-text-strong-950 focus-visible:shadow-focus-primary focus-visible:ring-stroke-strong-950",
      },
    },
    {
      variant: "neutral",
      mode: "lighter",
      class: {
        root: "bg-neutral-alpha-10 text-text-sub-600 ring-transparent hover:bg-bg-white-0 hover:text-text-strong-950 hover:ring-stroke-soft-200 focus-visible:bg-bg-white-0 focus-visible:text-text-strong-950 focus-visible:shadow-focus-primary focus-visible:ring-stroke-strong-950",
      },
    },
    {
      variant: "neutral",
      mode: "ghost",
      class: {
        root: "bg-transparent text-text-sub-600 ring-transparent hover:bg-neutral-alpha-10 hover:text-text-strong-950 focus-visible:bg-bg-white-0 focus-visible:text-text-strong-950 focus-visible:shadow-focus-primary focus-visible:ring-stroke-strong-950",
      },
    },
    {
      variant: "error",
      mode: "filled",
      // The error solid, not the base: white text reads on it at 4.5:1.
      class: { root: "bg-error-solid text-static-white hover:bg-red-700 focus-visible:shadow-focus-error" },
    },
    {
      variant: "error",
      mode: "stroke",
      class: {
        root: "bg-bg-white-0 text-error-base ring-error-base hover:bg-red-alpha-10 hover:ring-transparent focus-visible:shadow-focus-error",
      },
    },
    {
      variant: "error",
      mode: "lighter",
      class: {
        root: "bg-red-alpha-10 text-error-base ring-transparent hover:bg-bg-white-0 hover:ring-error-base focus-visible:bg-bg-white-0 focus-visible:ring-error-base focus-visible:shadow-focus-error",
      },
    },
    {
      variant: "error",
      mode: "ghost",
      class: {
        root: "bg-transparent text-error-base ring-transparent hover:bg-red-alpha-10 focus-visible:bg-bg-white-0 focus-visible:ring-error-base focus-visible:shadow-focus-error",
      },
    },
  ],
  defaultVariants: { variant: "primary", mode: "filled", size: "medium" },
});

export type ButtonVariant = "primary" | "neutral" | "error";
export type ButtonMode = "filled" | "stroke" | "lighter" | "ghost";
export type ButtonSize = "medium" | "small" | "xsmall" | "xxsmall";

interface ButtonSharedProps {
  variant?: ButtonVariant;
  mode?: ButtonMode;
  size?: ButtonSize;
}

export type ButtonRootProps = ComponentProps<"button"> &
  ButtonSharedProps & {
    asChild?: boolean;
    // The button's work runs: it cannot be pressed, yet it stays focusable, so the keyboard
    // user's place is kept (a disabled button would drop focus to the page).
    busy?: boolean;
  };

export function ButtonRoot({ asChild, busy, children, variant, mode, size, className, onClick, ...rest }: ButtonRootProps) {
  const Component = asChild ? Slot.Root : "button";
  const { root } = buttonVariants({ variant, mode, size });
  return (
    <Component
      data-slot="button"
      data-variant={variant ?? "primary"}
      data-mode={mode ?? "filled"}
      data-size={size ?? "medium"}
      className={root({ class: className })}
      aria-disabled={busy ? true : undefined}
      onClick={
        busy
          ? (event: MouseEvent<HTMLButtonElement>) => {
              // Nothing happens, as with a disabled button: not even the row's own click.
              event.preventDefault();
              event.stopPropagation();
            }
          : onClick
      }
      {...rest}
    >
      {cloneChildrenWithProps(children, { displayNames: [BUTTON_ICON], props: { variant, mode, size } })}
    </Component>
  );
}

export type ButtonIconProps = ButtonSharedProps & ComponentProps<"svg"> & { as?: ElementType };

export function ButtonIcon({ as: Icon = "div", variant, mode, size, className, ...rest }: ButtonIconProps) {
  const { icon } = buttonVariants({ variant, mode, size });
  return <Icon data-slot="button-icon" aria-hidden="true" className={icon({ class: className })} {...rest} />;
}
ButtonIcon.displayName = BUTTON_ICON;
