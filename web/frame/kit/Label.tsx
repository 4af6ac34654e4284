import { Label as LabelPrimitive } from "radix-ui";
import type { ComponentProps } from "react";
import { cn } from "./utils";

export type LabelRootProps = ComponentProps<typeof LabelPrimitive.Root> & { disabled?: boolean };

export function LabelRoot({ disabled, className, ...rest }: LabelRootProps) {
  return (
    <LabelPrimitive.Root
      data-slot="label"
      data-disabled={disabled || undefined}
      aria-disabled={disabled || undefined}
      className={cn(
        "group/label inline-flex cursor-pointer items-center gap-px text-label-sm text-text-strong-950",
        "aria-disabled:cursor-default aria-disabled:text-text-disabled-300",
        className,
      )}
      {...rest}
    />
  );
}

export function LabelSub({ className, ...rest }: ComponentProps<"span">) {
  return (
    <span
      data-slot="label-sub"
      className={cn("text-paragraph-sm text-text-sub-600 group-aria-disabled/label:text-text-disabled-300", className)}
      {...rest}
    />
  );
}
