import { Slot } from "radix-ui";
import type { ComponentProps, ElementType } from "react";
import { cloneChildrenWithProps, tv } from "./utils";

const LINK_BUTTON_ICON = "LinkButtonIcon";

export const linkButtonVariants = tv({
  slots: {
    root: [
      "group inline-flex items-center justify-center whitespace-nowrap outline-none",
      "transition duration-200 ease-out",
      "underline decoration-transparent underline-offset-[3px] hover:decoration-current",
      "focus-visible:decoration-current focus-visible:outline-none",
      "disabled:pointer-events-none disabled:text-text-disabled-300 disabled:no-underline",
    ],
    icon: "shrink-0",
  },
  variants: {
    variant: {
      gray: { root: "text-text-sub-600 focus-visible:text-text-strong-950" },
      black: { root: "text-text-strong-950" },
      primary: { root: "text-primary-base hover:text-primary-darker" },
      error: { root: "text-error-base hover:text-error-darker" },
      modifiable: {},
    },
    size: {
      medium: { root: "h-5 gap-1 text-label-sm", icon: "size-5" },
      small: { root: "h-4 gap-1 text-label-xs", icon: "size-4" },
    },
    underline: { true: { root: "decoration-current" } },
  },
  defaultVariants: { variant: "gray", size: "medium" },
});

export type LinkButtonVariant = "gray" | "black" | "primary" | "error" | "modifiable";
export type LinkButtonSize = "medium" | "small";

export type LinkButtonRootProps = ComponentProps<"button"> & {
  variant?: LinkButtonVariant;
  size?: LinkButtonSize;
  underline?: boolean;
  asChild?: boolean;
};

export function LinkButtonRoot({ asChild, variant, size, underline, className, children, type, ...rest }: LinkButtonRootProps) {
  const Component = asChild ? Slot.Root : "button";
  const { root } = linkButtonVariants({ variant, size, underline });
  return (
    <Component
      data-slot="link-button"
      data-variant={variant ?? "gray"}
      data-size={size ?? "medium"}
      type={asChild ? type : (type ?? "button")}
      className={root({ class: className })}
      {...rest}
    >
      {cloneChildrenWithProps(children, { displayNames: [LINK_BUTTON_ICON], props: { size } })}
    </Component>
  );
}

export type LinkButtonIconProps = ComponentProps<"svg"> & { as?: ElementType; size?: LinkButtonSize };

export function LinkButtonIcon({ as: Icon = "div", size, className, ...rest }: LinkButtonIconProps) {
  const { icon } = linkButtonVariants({ size });
  return <Icon data-slot="link-button-icon" aria-hidden="true" className={icon({ class: className })} {...rest} />;
}
LinkButtonIcon.displayName = LINK_BUTTON_ICON;
