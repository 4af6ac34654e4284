import { useCallback, useLayoutEffect, useMemo, useRef, useState, type ComponentProps, type CSSProperties } from "react";
import { cn, mergeRefs } from "./utils";

// An edge counts as reached within this many pixels.
const edgeSlack = 2;

export interface FadeEdges {
  start: boolean;
  end: boolean;
}

// Which edges have more content beyond them.
export function fadeEdges(position: number, visible: number, total: number): FadeEdges {
  return { start: position > edgeSlack, end: position + visible < total - edgeSlack };
}

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (/(auto|scroll)/.test(style.overflowX + style.overflowY)) return node;
  }
  return null;
}

export type ScrollFadeProps = ComponentProps<"div"> & {
  orientation?: "horizontal" | "vertical";
  // Width of each fade in pixels.
  fade?: number;
  // Horizontal only: reach out to the edges of the nearest scrolling
  // ancestor while the content keeps its place.
  bleed?: boolean;
  contentClassName?: string;
  // Told whenever an edge starts or stops having more beyond it.
  onEdgesChange?: (edges: FadeEdges) => void;
};

export function ScrollFade({
  orientation = "horizontal",
  fade = 40,
  bleed = false,
  className,
  contentClassName,
  onEdgesChange,
  ref,
  style,
  children,
  ...rest
}: ScrollFadeProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const [edges, setEdges] = useState<FadeEdges>({ start: false, end: false });
  const [reach, setReach] = useState<{ left: number; right: number } | null>(null);
  const horizontal = orientation === "horizontal";

  const measure = useCallback(() => {
    const element = scroller.current;
    if (!element) return;
    const next = horizontal
      ? fadeEdges(element.scrollLeft, element.clientWidth, element.scrollWidth)
      : fadeEdges(element.scrollTop, element.clientHeight, element.scrollHeight);
    setEdges((old) => (old.start === next.start && old.end === next.end ? old : next));
  }, [horizontal]);

  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element) return;
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    if (content.current) observer.observe(content.current);
    return () => observer.disconnect();
  }, [measure]);

  // Before paint, so what the owner draws at an edge comes with its fade.
  useLayoutEffect(() => {
    onEdgesChange?.(edges);
  }, [edges, onEdgesChange]);

  // The owner may hold the scrolling element too, e.g. to scroll it itself.
  const holdScroller = useMemo(() => mergeRefs(scroller, ref), [ref]);

  useLayoutEffect(() => {
    const element = scroller.current;
    const holder = element?.parentElement;
    if (!bleed || !horizontal || !element || !holder) {
      setReach(null);
      return;
    }
    const ancestor = scrollingAncestor(element);
    if (!ancestor) return;
    const place = () => {
      const outer = ancestor.getBoundingClientRect();
      const inner = holder.getBoundingClientRect();
      const left = inner.left - (outer.left + ancestor.clientLeft);
      const right = outer.left + ancestor.clientLeft + ancestor.clientWidth - inner.right;
      setReach((old) => (old && old.left === left && old.right === right ? old : { left: Math.max(0, left), right: Math.max(0, right) }));
    };
    place();
    const observer = new ResizeObserver(place);
    observer.observe(ancestor);
    observer.observe(holder);
    return () => observer.disconnect();
  }, [bleed, horizontal]);

  const to = horizontal ? "to right" : "to bottom";
  const mask = `linear-gradient(${to}, transparent 0, #000 ${edges.start ? fade : 0}px, #000 calc(100% - ${edges.end ? fade : 0}px), transparent 100%)`;
  const bleedStyle: CSSProperties = reach
    ? { marginLeft: -reach.left, marginRight: -reach.right, paddingLeft: reach.left, paddingRight: reach.right }
    : {};

  return (
    <div
      ref={holdScroller}
      data-slot="scroll-fade"
      data-fade-start={edges.start || undefined}
      data-fade-end={edges.end || undefined}
      onScroll={measure}
      className={cn(horizontal ? "overflow-x-auto overflow-y-hidden" : "overflow-y-auto", "scrollbar-none", className)}
      style={{ ...style, ...bleedStyle, maskImage: mask, WebkitMaskImage: mask }}
      {...rest}
    >
      <div ref={content} className={cn(horizontal && "w-max min-w-full", contentClassName)}>
        {children}
      </div>
    </div>
  );
}
