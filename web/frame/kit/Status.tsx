import type { ComponentProps } from "react";
import type { Tone } from "../../lib/vocab";
import { cn } from "./utils";

const dotColor: Record<Tone, string> = {
  success: "bg-success-base",
  warning: "bg-warning-base",
  error: "bg-error-base",
  feature: "bg-feature-base",
  information: "bg-information-base",
  away: "bg-away-base",
  faded: "bg-faded-base",
};

const badgeTint: Record<Tone, string> = {
  success: "bg-success-lighter text-success-dark",
  warning: "bg-warning-lighter text-warning-dark",
  error: "bg-error-lighter text-error-dark",
  feature: "bg-feature-lighter text-feature-dark",
  information: "bg-information-lighter text-information-dark",
  away: "bg-away-lighter text-away-dark",
  faded: "bg-faded-lighter text-text-sub-600",
};

export type StatusDotProps = ComponentProps<"span"> & {
  tone: Tone;
  live?: boolean;
  size?: 8 | 6;
};

// An 8-px dot (6 px inside a badge); a live one sends out a ring, which
// reduced motion hides.
export function StatusDot({ tone, live = false, size = 8, className, ...rest }: StatusDotProps) {
  return (
    <span
      data-slot="status-dot"
      data-tone={tone}
      data-live={live || undefined}
      aria-hidden="true"
      className={cn("relative inline-flex shrink-0", size === 8 ? "size-2" : "size-1.5", className)}
      {...rest}
    >
      {live && <span className={cn("absolute inset-0 rounded-full animate-live-ring motion-reduce:hidden", dotColor[tone])} />}
      <span className={cn("relative inline-flex size-full rounded-full", dotColor[tone])} />
    </span>
  );
}

export type StatusBadgeProps = Omit<ComponentProps<"span">, "children"> & {
  live?: boolean;
  stroke?: boolean;
} & ({ status: { label: string; tone: Tone }; tone?: never; label?: never } | { status?: never; tone: Tone; label: string });

export function StatusBadge({ status, tone, label, live, stroke, className, ...rest }: StatusBadgeProps) {
  const shownTone = status?.tone ?? tone ?? "faded";
  const text = status?.label ?? label;
  return (
    <span
      data-slot="status-badge"
      data-tone={shownTone}
      className={cn(
        "inline-flex h-5 shrink-0 items-center gap-1.5 rounded-md px-2 text-label-xs whitespace-nowrap",
        stroke ? "bg-bg-white-0 text-text-sub-600 ring-1 ring-inset ring-stroke-soft-200" : badgeTint[shownTone],
        className,
      )}
      {...rest}
    >
      <StatusDot tone={shownTone} live={live} size={6} />
      {text}
    </span>
  );
}
