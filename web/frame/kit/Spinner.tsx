import { LoaderCircle } from "lucide-react";
import type { ComponentProps } from "react";
import { cn } from "./utils";

export type SpinnerProps = ComponentProps<"svg"> & {
  // Spoken when given; otherwise the spinner is decoration beside a text.
  label?: string;
};

// Turns once a second.
export function Spinner({ label, className, ...rest }: SpinnerProps) {
  return (
    <LoaderCircle
      data-slot="spinner"
      role={label ? "status" : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      className={cn("size-4 shrink-0 animate-spin", className)}
      {...rest}
    />
  );
}
