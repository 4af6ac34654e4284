import type { ComponentProps, ElementType } from "react";
import { cn } from "./utils";

export function Card({ className, ...rest }: ComponentProps<"div">) {
  return (
    <div
      data-slot="card"
      className={cn("rounded-2xl bg-bg-white-0 p-4 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200", className)}
      {...rest}
    />
  );
}

export function CardHeader({ className, ...rest }: ComponentProps<"div">) {
  return <div data-slot="card-header" className={cn("flex h-12 min-w-0 items-center gap-2", className)} {...rest} />;
}

export type CardIconProps = ComponentProps<"svg"> & { as?: ElementType };

// The header's 20-px icon column.
export function CardIcon({ as: Icon = "div", className, ...rest }: CardIconProps) {
  return (
    <span data-slot="card-icon" className="flex w-5 shrink-0 items-center justify-center text-text-sub-600">
      <Icon aria-hidden="true" className={cn("size-5 shrink-0", className)} {...rest} />
    </span>
  );
}
