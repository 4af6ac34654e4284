import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { useCallback, useRef, useState, type FocusEvent, type Key, type ReactNode, type RefObject } from "react";
import { cn } from "./utils";

// Up to this many rows a list is drawn whole; a longer one only around what its box shows.
export const drawnWhole = 60;

// The rows drawn: the window the box shows (with some rows either side), plus the row holding
// the keyboard's focus and its two neighbours. Scrolling the focused row away does not drop the
// focus to the page, and Tab or Shift+Tab always finds the next row drawn, however soon it is
// pressed after the last (the window follows a scroll only a frame later).
export function rowsToDraw(range: Range, focused: number | null): number[] {
  const rows = defaultRangeExtractor(range);
  if (focused === null || focused >= range.count) return rows;
  const near = [focused - 1, focused, focused + 1].filter((row) => row >= 0 && row < range.count && !rows.includes(row));
  return near.length === 0 ? rows : [...rows, ...near].sort((a, b) => a - b);
}

export interface VirtualRowsOptions {
  count: number;
  // The box that scrolls the rows.
  scroller: RefObject<HTMLElement | null>;
  // A row's height until it is measured.
  estimate: number;
  // A row's own key: a measured height stays with its row when the list changes.
  keyOf: (index: number) => Key;
  overscan?: number;
}

export interface RowSlot {
  index: number;
  key: Key;
  // The height of the undrawn rows just above this one.
  gapBefore: number;
}

export interface VirtualRows {
  slots: RowSlot[];
  // The height of the undrawn rows after the last drawn one.
  gapAfter: number;
  // For each drawn row's element, which also carries `data-index`; none when drawn whole.
  measure: ((element: Element | null) => void) | undefined;
  // For the element holding the rows: keeps the focused row drawn.
  focusHandlers: { onFocus: (event: FocusEvent) => void; onBlur: (event: FocusEvent) => void };
}

const rowOf = (target: EventTarget | null) => (target instanceof Element ? target.closest("[data-index]") : null);

// A long list drawn a window at a time inside its own scroll box; rows are measured as drawn.
// Short lists are drawn whole, as they are.
export function useVirtualRows({ count, scroller, estimate, keyOf, overscan = 8 }: VirtualRowsOptions): VirtualRows {
  const whole = count <= drawnWhole;
  // State, not a ref: a focus event's update is drawn before the next key is handled, so the
  // focused row's neighbours are there for it.
  const [focused, setFocused] = useState<number | null>(null);
  const virtualizer = useVirtualizer({
    count: whole ? 0 : count,
    getScrollElement: () => scroller.current,
    estimateSize: () => estimate,
    getItemKey: keyOf,
    overscan,
    rangeExtractor: (range) => rowsToDraw(range, focused),
  });

  const onFocus = useCallback((event: FocusEvent) => {
    const row = rowOf(event.target);
    setFocused(row ? Number(row.getAttribute("data-index")) : null);
  }, []);
  const onBlur = useCallback((event: FocusEvent) => {
    if (!rowOf(event.relatedTarget)) setFocused(null);
  }, []);
  const focusHandlers = { onFocus, onBlur };

  if (whole) {
    return {
      slots: Array.from({ length: count }, (_, index) => ({ index, key: keyOf(index), gapBefore: 0 })),
      gapAfter: 0,
      measure: undefined,
      focusHandlers,
    };
  }
  let end = 0;
  const slots = virtualizer.getVirtualItems().map((item) => {
    const slot = { index: item.index, key: item.key, gapBefore: Math.max(0, item.start - end) };
    end = item.end;
    return slot;
  });
  return { slots, gapAfter: Math.max(0, virtualizer.getTotalSize() - end), measure: virtualizer.measureElement, focusHandlers };
}

export interface VirtualListProps<T> {
  items: readonly T[];
  itemKey: (item: T) => Key;
  // A row's height until it is measured.
  estimate: number;
  // The scroll box's bounds (its largest height).
  boxClassName: string;
  className?: string;
  children: (item: T) => ReactNode;
}

// A list of rows in its own scroll box; a long one is drawn a window at a time.
export function VirtualList<T>({ items, itemKey, estimate, boxClassName, className, children }: VirtualListProps<T>) {
  const box = useRef<HTMLDivElement>(null);
  const keyOf = useCallback(
    (index: number) => {
      const item = items[index];
      return item === undefined ? index : itemKey(item);
    },
    [items, itemKey],
  );
  const rows = useVirtualRows({ count: items.length, scroller: box, estimate, keyOf });
  return (
    <div ref={box} data-slot="virtual-list" className={cn("min-w-0 overflow-y-auto", boxClassName)}>
      <div className={className} style={{ paddingBottom: rows.gapAfter }} {...rows.focusHandlers}>
        {rows.slots.map((slot) => (
          <div key={slot.key} ref={rows.measure} data-index={slot.index} className="min-w-0" style={{ marginTop: slot.gapBefore }}>
            {children(items[slot.index] as T)}
          </div>
        ))}
      </div>
    </div>
  );
}
