import { createContext, useCallback, useContext, useLayoutEffect, useMemo, useState, type ComponentProps, type KeyboardEvent } from "react";
import { cn, mergeRefs } from "./utils";

// A segmented switch is one choice among a few: a radio group. Its segments
// filter or switch what follows, which need not be a panel of its own, so it
// claims no tab roles that would point at panels that are not there.

interface SegmentedState {
  value: string | undefined;
  select: (value: string) => void;
}

const SegmentedContext = createContext<SegmentedState | null>(null);

function useSegmented(part: string): SegmentedState {
  const state = useContext(SegmentedContext);
  if (!state) throw new Error(`${part} belongs inside SegmentedControlRoot`);
  return state;
}

export type SegmentedControlRootProps = Omit<ComponentProps<"div">, "defaultValue" | "onChange"> & {
  value?: string;
  defaultValue?: string;
  onValueChange?: (value: string) => void;
};

export function SegmentedControlRoot({ value, defaultValue, onValueChange, ...rest }: SegmentedControlRootProps) {
  const [own, setOwn] = useState(defaultValue);
  const current = value ?? own;
  const select = useCallback(
    (next: string) => {
      if (next === current) return;
      if (value === undefined) setOwn(next);
      onValueChange?.(next);
    },
    [current, value, onValueChange],
  );
  const state = useMemo(() => ({ value: current, select }), [current, select]);
  return (
    <SegmentedContext.Provider value={state}>
      <div data-slot="segmented-control" {...rest} />
    </SegmentedContext.Provider>
  );
}

interface PillBox {
  left: number;
  width: number;
}

const triggerSelector = '[data-slot="segmented-control-trigger"]';

// The pill under the active segment follows its measured place whenever the
// list resizes or the active segment changes; it stays hidden until first measured.
function usePill(list: HTMLElement | null): PillBox | null {
  const [box, setBox] = useState<PillBox | null>(null);
  useLayoutEffect(() => {
    if (!list) return;
    const measure = () => {
      const active = list.querySelector<HTMLElement>(`${triggerSelector}[data-state="active"]`);
      setBox(active ? { left: active.offsetLeft, width: active.offsetWidth } : null);
    };
    measure();
    const resize = new ResizeObserver(measure);
    resize.observe(list);
    const changes = new MutationObserver(measure);
    changes.observe(list, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-state"] });
    return () => {
      resize.disconnect();
      changes.disconnect();
    };
  }, [list]);
  return box;
}

const keySteps: Record<string, "previous" | "next" | "first" | "last"> = {
  ArrowLeft: "previous",
  ArrowUp: "previous",
  ArrowRight: "next",
  ArrowDown: "next",
  Home: "first",
  End: "last",
};

// Arrows move to the neighbouring segment and choose it, round the ends;
// Home and End go to the first and the last. Disabled segments are passed over.
export function segmentTarget(count: number, from: number, step: "previous" | "next" | "first" | "last"): number {
  if (count === 0) return -1;
  if (step === "first") return 0;
  if (step === "last") return count - 1;
  if (from < 0) return step === "next" ? 0 : count - 1;
  return (from + (step === "next" ? 1 : count - 1)) % count;
}

export function SegmentedControlList({ className, children, ref, onKeyDown, ...rest }: ComponentProps<"div">) {
  const { value, select } = useSegmented("SegmentedControlList");
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const pill = usePill(list);
  const listRef = useMemo(() => mergeRefs(ref, setList), [ref]);

  // One segment is reached by Tab: the chosen one, else the first that works.
  useLayoutEffect(() => {
    if (!list) return;
    const items = [...list.querySelectorAll<HTMLButtonElement>(triggerSelector)];
    const usable = items.filter((item) => !item.disabled);
    const stop = usable.find((item) => item.dataset.state === "active") ?? usable[0];
    for (const item of items) item.tabIndex = item === stop ? 0 : -1;
  }, [list, value, children]);

  const move = (event: KeyboardEvent<HTMLDivElement>) => {
    onKeyDown?.(event);
    const step = keySteps[event.key];
    if (event.defaultPrevented || !step || event.altKey || event.ctrlKey || event.metaKey) return;
    const items = [...event.currentTarget.querySelectorAll<HTMLButtonElement>(triggerSelector)].filter((item) => !item.disabled);
    const from = items.findIndex((item) => item === event.target);
    const target = items[segmentTarget(items.length, from, step)];
    if (!target) return;
    event.preventDefault();
    target.focus();
    const next = target.dataset.value;
    if (next !== undefined) select(next);
  };

  return (
    <div
      data-slot="segmented-control-list"
      role="radiogroup"
      ref={listRef}
      className={cn("relative isolate grid w-full auto-cols-fr grid-flow-col gap-1 rounded-10 bg-bg-sunken p-1", className)}
      {...rest}
      onKeyDown={move}
    >
      {children}
      <span
        data-slot="segmented-control-pill"
        aria-hidden="true"
        className={cn(
          "absolute inset-y-1 left-0 -z-10 rounded-md bg-bg-elevated shadow-toggle-switch",
          "transition-[transform,width] duration-300 ease-slide motion-reduce:transition-none",
          pill === null && "invisible",
        )}
        style={pill ? { transform: `translateX(${pill.left}px)`, width: pill.width } : undefined}
      />
    </div>
  );
}

export type SegmentedControlTriggerProps = Omit<ComponentProps<"button">, "value"> & { value: string };

export function SegmentedControlTrigger({ className, value, onClick, ...rest }: SegmentedControlTriggerProps) {
  const { value: chosen, select } = useSegmented("SegmentedControlTrigger");
  const active = chosen === value;
  return (
    <button
      type="button"
      role="radio"
      aria-checked={active}
      data-slot="segmented-control-trigger"
      data-state={active ? "active" : "inactive"}
      data-value={value}
      className={cn(
        "peer relative z-10 flex h-7 min-w-0 items-center justify-center gap-1.5 rounded-md px-1 whitespace-nowrap outline-none",
        "text-label-sm text-text-soft-400 transition duration-300 ease-out",
        "hover:text-text-sub-600 data-[state=active]:text-text-strong-950",
        "focus-visible:text-text-strong-950 focus-visible:shadow-focus-primary",
        "disabled:pointer-events-none disabled:text-text-disabled-300",
        className,
      )}
      {...rest}
      onClick={(event) => {
        onClick?.(event);
        if (!event.defaultPrevented) select(value);
      }}
    />
  );
}

// What the chosen segment shows; the others' content is not rendered.
export function SegmentedControlContent({ className, value, ...rest }: Omit<ComponentProps<"div">, "value"> & { value: string }) {
  const { value: chosen } = useSegmented("SegmentedControlContent");
  if (chosen !== value) return null;
  return <div data-slot="segmented-control-content" className={cn("outline-none", className)} {...rest} />;
}
