import { useLayoutEffect, useRef, useState, type ComponentProps } from "react";
import { cn, tv } from "./utils";

export type ProgressColor = "blue" | "red" | "orange" | "green";

export const progressBarVariants = tv({
  slots: {
    root: "h-1.5 w-full overflow-hidden rounded-full bg-bg-soft-200",
    fill: "h-full rounded-full transition-[width] duration-300 ease-out motion-reduce:transition-none",
  },
  variants: {
    color: {
      blue: { fill: "bg-information-base" },
      red: { fill: "bg-error-base" },
      orange: { fill: "bg-warning-base" },
      green: { fill: "bg-success-base" },
    },
  },
  defaultVariants: { color: "blue" },
});

export type ProgressBarRootProps = Omit<ComponentProps<"div">, "color"> & {
  value: number;
  max?: number;
  color?: ProgressColor;
};

export function ProgressBarRoot({ value, max = 100, color, className, ...rest }: ProgressBarRootProps) {
  const top = max > 0 ? max : 100;
  const held = Math.min(top, Math.max(0, Number.isFinite(value) ? value : 0));
  const { root, fill } = progressBarVariants({ color });
  return (
    <div
      data-slot="progress-bar"
      role="progressbar"
      aria-valuenow={held}
      aria-valuemin={0}
      aria-valuemax={top}
      className={root({ class: className })}
      {...rest}
    >
      <div className={fill()} style={{ width: `${(held / top) * 100}%` }} />
    </div>
  );
}

const cellStep = 9;

// The track is a whole number of 9-px steps (each a 6-px cell and a gap); the
// fill covers the rounded share of those steps, and at least one above 0 %.
export function dottedFill(percent: number, width: number): { track: number; fill: number } {
  const value = Math.min(100, Math.max(0, Number.isFinite(percent) ? percent : 0));
  const steps = Math.max(0, Math.floor(width / cellStep));
  let filled = Math.round((value / 100) * steps);
  if (value > 0) filled = Math.max(1, filled);
  return { track: steps * cellStep, fill: Math.min(steps, filled) * cellStep };
}

export type DottedProgressProps = Omit<ComponentProps<"div">, "children"> & {
  value: number;
  fillClassName?: string;
};

const cells = "repeating-linear-gradient(to right, #000 0 6px, transparent 6px 9px)";

export function DottedProgress({ value, className, fillClassName, ...rest }: DottedProgressProps) {
  const box = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => setWidth(element.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const { track, fill } = dottedFill(value, width);
  return (
    <div ref={box} data-slot="dotted-progress" className={cn("h-8 w-full", className)} {...rest}>
      <div className="relative h-full overflow-hidden bg-bg-soft-200" style={{ width: track, maskImage: cells, WebkitMaskImage: cells }}>
        <div
          className={cn(
            "absolute inset-y-0 left-0 bg-primary-base transition-[width] duration-500 ease-out motion-reduce:transition-none",
            fillClassName,
          )}
          style={{ width: fill }}
        />
      </div>
    </div>
  );
}
