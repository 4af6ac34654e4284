import type { ComponentProps, CSSProperties } from "react";
import { cn } from "./utils";

export type SkeletonProps = ComponentProps<"div"> & {
  // Milliseconds before the shimmer starts.
  delay?: number;
};

// A soft block crossed by a light band every 1.5 s; invisible to screen readers.
export function Skeleton({ delay = 0, className, style, ...rest }: SkeletonProps) {
  return (
    <div
      data-slot="skeleton"
      aria-hidden="true"
      className={cn("relative h-4 overflow-hidden rounded-md bg-bg-soft-200", className)}
      style={style}
      {...rest}
    >
      <div
        className="absolute inset-0 -translate-x-full animate-shimmer bg-linear-to-r from-transparent via-white-alpha-24 to-transparent motion-reduce:hidden"
        style={{ animationDelay: `${delay}ms` }}
      />
    </div>
  );
}

export type SkeletonLinesProps = ComponentProps<"div"> & {
  lines?: number;
  lineClassName?: string;
};

// Line i (from 0) is 85 − 15·i % wide and starts its shimmer 100·i ms later.
export function SkeletonLines({ lines = 2, lineClassName, className, ...rest }: SkeletonLinesProps) {
  return (
    <div data-slot="skeleton-lines" aria-hidden="true" className={cn("flex flex-col gap-2", className)} {...rest}>
      {Array.from({ length: lines }, (_, i) => (
        <Skeleton
          key={i}
          delay={100 * i}
          className={lineClassName}
          style={{ width: `${Math.max(0, 85 - 15 * i)}%` } satisfies CSSProperties}
        />
      ))}
    </div>
  );
}
