import { animate, useReducedMotion } from "motion/react";
import { useEffect, useRef, useState, type ComponentProps } from "react";
import { formatNumber } from "../../lib/format";
import { cn } from "./utils";

export type AnimatedNumberProps = Omit<ComponentProps<"span">, "children"> & {
  value: number;
  format?: (value: number) => string;
  // Seconds.
  duration?: number;
};

// A number that counts to its new value. The first value shows at once; the
// counting writes the text node directly so React does not render each step.
export function AnimatedNumber({ value, format = formatNumber, duration = 0.6, className, ...rest }: AnimatedNumberProps) {
  const holder = useRef<HTMLSpanElement>(null);
  const shown = useRef(value);
  const [first] = useState(() => format(value));
  const reduce = useReducedMotion();

  useEffect(() => {
    const text = holder.current?.firstChild;
    if (!text) return;
    const write = (n: number) => {
      text.nodeValue = format(n);
    };
    if (reduce || shown.current === value) {
      shown.current = value;
      write(value);
      return;
    }
    const run = animate(shown.current, value, {
      duration,
      ease: [0.32, 0.72, 0, 1],
      onUpdate: (n) => {
        shown.current = n;
        write(Number.isInteger(value) ? Math.round(n) : n);
      },
      onComplete: () => {
        shown.current = value;
        write(value);
      },
    });
    return () => run.stop();
  }, [value, duration, format, reduce]);

  return (
    <span ref={holder} data-slot="animated-number" className={cn("tabular-nums", className)} {...rest}>
      {first}
    </span>
  );
}
