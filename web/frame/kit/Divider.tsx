import type { ComponentProps } from "react";
import { tv } from "./utils";

export type DividerVariant = "line" | "line-spacing" | "line-text" | "content" | "text" | "solid-text";

export const dividerVariants = tv({
  base: "relative flex w-full items-center",
  variants: {
    variant: {
      line: "h-0 before:absolute before:top-1/2 before:left-0 before:h-px before:w-full before:-translate-y-1/2 before:bg-stroke-soft-200",
      "line-spacing":
        "h-1 before:absolute before:top-1/2 before:left-0 before:h-px before:w-full before:-translate-y-1/2 before:bg-stroke-soft-200",
      "line-text":
        "gap-2.5 text-subheading-2xs whitespace-nowrap text-text-soft-400 uppercase before:h-px before:w-full before:flex-1 before:bg-stroke-soft-200 after:h-px after:w-full after:flex-1 after:bg-stroke-soft-200",
      content:
        "gap-2.5 before:h-px before:w-full before:flex-1 before:bg-stroke-soft-200 after:h-px after:w-full after:flex-1 after:bg-stroke-soft-200",
      text: "px-2 py-1 text-subheading-xs text-text-soft-400 uppercase",
      "solid-text": "bg-bg-weak-50 px-5 py-1.5 text-subheading-xs text-text-soft-400 uppercase",
    },
  },
  defaultVariants: { variant: "line" },
});

export type DividerRootProps = ComponentProps<"div"> & { variant?: DividerVariant };

export function DividerRoot({ variant, className, ...rest }: DividerRootProps) {
  return (
    <div
      data-slot="divider"
      data-variant={variant ?? "line"}
      role="separator"
      className={dividerVariants({ variant, class: className })}
      {...rest}
    />
  );
}
