import { Tabs as TabsPrimitive } from "radix-ui";
import { useLayoutEffect, useMemo, useState, type ComponentProps } from "react";
import { cn, mergeRefs } from "./utils";

export function SegmentedControlRoot(props: ComponentProps<typeof TabsPrimitive.Root>) {
  return <TabsPrimitive.Root data-slot="segmented-control" {...props} />;
}

interface PillBox {
  left: number;
  width: number;
}

// The pill under the active tab follows its measured place whenever the list
// resizes or the active tab changes; it stays hidden until first measured.
function usePill(list: HTMLElement | null): PillBox | null {
  const [box, setBox] = useState<PillBox | null>(null);
  useLayoutEffect(() => {
    if (!list) return;
    const measure = () => {
      const active = list.querySelector<HTMLElement>('[data-slot="segmented-control-trigger"][data-state="active"]');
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

export function SegmentedControlList({ className, children, ref, ...rest }: ComponentProps<typeof TabsPrimitive.List>) {
  const [list, setList] = useState<HTMLDivElement | null>(null);
  const pill = usePill(list);
  const listRef = useMemo(() => mergeRefs(ref, setList), [ref]);
  return (
    <TabsPrimitive.List
      data-slot="segmented-control-list"
      ref={listRef}
      className={cn(
        "relative isolate grid w-full auto-cols-fr grid-flow-col gap-1 rounded-10 bg-bg-sunken p-1",
        className,
      )}
      {...rest}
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
    </TabsPrimitive.List>
  );
}

export function SegmentedControlTrigger({ className, ...rest }: ComponentProps<typeof TabsPrimitive.Trigger>) {
  return (
    <TabsPrimitive.Trigger
      data-slot="segmented-control-trigger"
      className={cn(
        "peer relative z-10 flex h-7 min-w-0 items-center justify-center gap-1.5 rounded-md px-1 whitespace-nowrap outline-none",
        "text-label-sm text-text-soft-400 transition duration-300 ease-out",
        "hover:text-text-sub-600 data-[state=active]:text-text-strong-950",
        "focus-visible:text-text-strong-950 focus-visible:shadow-focus-primary",
        "disabled:pointer-events-none disabled:text-text-disabled-300",
        className,
      )}
      {...rest}
    />
  );
}

export function SegmentedControlContent({ className, ...rest }: ComponentProps<typeof TabsPrimitive.Content>) {
  return <TabsPrimitive.Content data-slot="segmented-control-content" className={cn("outline-none", className)} {...rest} />;
}
