import type { ComponentProps } from "react";
import { cn } from "./utils";

export function Kbd({ className, ...rest }: ComponentProps<"kbd">) {
  return (
    <kbd
      data-slot="kbd"
      className={cn(
        "inline-flex h-5 items-center justify-center rounded-md bg-bg-white-0 px-1.5 font-sans text-subheading-2xs text-text-soft-400 uppercase ring-1 ring-inset ring-stroke-soft-200",
        className,
      )}
      {...rest}
    />
  );
}
