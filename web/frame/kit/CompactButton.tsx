import { Slot } from "radix-ui";
import type { ComponentProps, ElementType } from "react";
import { cloneChildrenWithProps, tv } from "./utils";

const COMPACT_BUTTON_ICON = "CompactButtonIcon";

export const compactButtonVariants = tv({
  slots: {
    root: [
      "relative flex shrink-0 items-center justify-center rounded-md outline-none",
      "transition duration-200 ease-out",
      "disabled:pointer-events-none disabled:bg-transparent disabled:text-text-disabled-300 disabled:shadow-none disabled:ring-transparent",
      // Keyboard focus: a dark square with a light icon.
      "focus-visible:bg-bg-strong-950 focus-visible:text-text-white-0 focus-visible:shadow-none focus-visible:ring-0",
    ],
    icon: "",
  },
  variants: {
    variant: {
      stroke: {
        root: "bg-bg-white-0 text-text-sub-600 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200 hover:bg-bg-weak-50 hover:text-text-strong-950 hover:shadow-none hover:ring-transparent",
      },
      ghost: { root: "bg-transparent text-text-sub-600 hover:bg-bg-weak-50 hover:text-text-strong-950" },
      white: { root: "bg-bg-white-0 text-text-sub-600 shadow-regular-xs hover:bg-bg-weak-50 hover:text-text-strong-950" },
      modifiable: {},
    },
    size: {
      large: { root: "size-6", icon: "size-5" },
      medium: { root: "size-5", icon: "size-[18px]" },
    },
  },
  defaultVariants: { variant: "stroke", size: "large" },
});

export type CompactButtonVariant = "stroke" | "ghost" | "white" | "modifiable";
export type CompactButtonSize = "large" | "medium";

export type CompactButtonRootProps = ComponentProps<"button"> & {
  variant?: CompactButtonVariant;
  size?: CompactButtonSize;
  asChild?: boolean;
};

export function CompactButtonRoot({ asChild, variant, size, className, children, type, ...rest }: CompactButtonRootProps) {
  const Component = asChild ? Slot.Root : "button";
  const { root } = compactButtonVariants({ variant, size });
  return (
    <Component
      data-slot="compact-button"
      data-variant={variant ?? "stroke"}
      data-size={size ?? "large"}
      type={asChild ? type : (type ?? "button")}
      className={root({ class: className })}
      {...rest}
    >
      {cloneChildrenWithProps(children, { displayNames: [COMPACT_BUTTON_ICON], props: { size } })}
    </Component>
  );
}

export type CompactButtonIconProps = ComponentProps<"svg"> & { as?: ElementType; size?: CompactButtonSize };

export function CompactButtonIcon({ as: Icon = "div", size, className, ...rest }: CompactButtonIconProps) {
  const { icon } = compactButtonVariants({ size });
  return <Icon data-slot="compact-button-icon" aria-hidden="true" className={icon({ class: className })} {...rest} />;
}
CompactButtonIcon.displayName = COMPACT_BUTTON_ICON;
