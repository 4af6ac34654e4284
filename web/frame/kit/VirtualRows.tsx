import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type Key,
  type ReactNode,
  type RefObject,
} from "react";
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

// Where the row with this key stands now: a refresh may have added or taken away rows around it
// since it took the focus. None once the row itself has left the list.
export function rowIndexOf(key: Key, count: number, keyOf: (index: number) => Key): number | null {
  for (let index = 0; index < count; index++) if (keyOf(index) === key) return index;
  return null;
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
  // The focused row by its key, not its place: a refresh that adds or takes away rows above it
  // moves its index, and the row must stay drawn (and keep the focus) wherever it went. State, not
  // a ref: a focus event's update is drawn before the next key is handled, so the focused row's
  // neighbours are there for it.
  const [focused, setFocused] = useState<Key | null>(null);
  const focusedIndex = useMemo(() => (focused === null ? null : rowIndexOf(focused, count, keyOf)), [focused, count, keyOf]);
  const virtualizer = useVirtualizer({
    count: whole ? 0 : count,
    getScrollElement: () => scroller.current,
    estimateSize: () => estimate,
    getItemKey: keyOf,
    overscan,
    rangeExtractor: (range) => rowsToDraw(range, focusedIndex),
  });

  const onFocus = useCallback(
    (event: FocusEvent) => {
      const row = rowOf(event.target);
      setFocused(row ? keyOf(Number(row.getAttribute("data-index"))) : null);
    },
    [keyOf],
  );
  const onBlur = useCallback((event: FocusEvent) => {
    if (!rowOf(event.relatedTarget)) setFocused(null);
  }, []);
  const focusHandlers = { onFocus, onBlur };

  // A refresh that adds or takes away rows above the focused row (else above the first row shown)
  // moves it down or up the list; the box then scrolls as far, so the row stays where it was seen.
  // The browser's own anchoring is off in the box: it moved the box too, or not, as the rows'
  // gaps changed.
  const held = useRef<{ key: Key; start: number; offset: number; keyOf: (index: number) => Key } | null>(null);
  useLayoutEffect(() => {
    const box = scroller.current;
    if (whole || !box) {
      held.current = null;
      return;
    }
    box.style.overflowAnchor = "none";
    // Brings the measurements up to date with the rows this commit measured.
    virtualizer.getVirtualItems();
    const last = held.current;
    if (last && last.keyOf !== keyOf) {
      const index = rowIndexOf(last.key, count, keyOf);
      const start = index === null ? undefined : virtualizer.measurementsCache[index]?.start;
      if (start !== undefined) box.scrollTop = start - last.offset;
    }
    const row =
      focusedIndex !== null
        ? virtualizer.measurementsCache[focusedIndex]
        : box.scrollTop > 0
          ? virtualizer.getVirtualItemForOffset(box.scrollTop)
          : undefined;
    held.current = row ? { key: row.key, start: row.start, offset: row.start - box.scrollTop, keyOf } : null;
  });
  // A scroll between two drawings moves the held row in the box.
  useEffect(() => {
    const box = scroller.current;
    if (whole || !box) return;
    const onScroll = () => {
      if (held.current) held.current.offset = held.current.start - box.scrollTop;
    };
    box.addEventListener("scroll", onScroll, { passive: true });
    return () => box.removeEventListener("scroll", onScroll);
  }, [whole, scroller]);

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
