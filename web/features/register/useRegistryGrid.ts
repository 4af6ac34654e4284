import { useCallback, useEffect, useEffectEvent, useLayoutEffect, useRef, useState } from "react";
import type { Organization } from "../../lib/records";
import type { RegistryVirtualizer } from "./RegistryTable";
import type { RegistrySelectionState } from "./useRegistrySelection";
import { addAll, clear, commandOf, move, pageRows, stepOf, toggle, type RegistrySelection } from "./selection";

// The room kept free below the rows: the action bar's when it shows.
export const bottomReserveOf = (barShown: boolean) => (barShown ? 76 : 8);

const isTyping = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

const overlayOpen = () => document.querySelector('[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]') !== null;

// The register's table as the page drives it: its scroller, grid and header, the virtualizer
// the table owns (the page reaches it for the cursor and the keyboard), and the room the
// sticky header keeps free. A new query `identity` starts at the top.
export function useRegistryGrid(identity: string) {
  const scroller = useRef<HTMLDivElement | null>(null);
  const grid = useRef<HTMLDivElement | null>(null);
  const virtualizer = useRef<RegistryVirtualizer | null>(null);
  const searchBox = useRef<HTMLInputElement | null>(null);

  // The list starts below the sticky header and a 12 px gap, which scrolling keeps free.
  const [headerHeight, setHeaderHeight] = useState<number | null>(null);
  const headerRef = useCallback((header: HTMLDivElement | null) => {
    if (!header) return;
    setHeaderHeight(header.offsetHeight);
    const observer = new ResizeObserver(() => setHeaderHeight(header.offsetHeight));
    observer.observe(header);
    return () => observer.disconnect();
  }, []);
  const topReserve = (headerHeight ?? 40) + 12;

  const shownQuery = useRef(identity);
  useEffect(() => {
    if (shownQuery.current === identity) return;
    shownQuery.current = identity;
    scroller.current?.scrollTo({ top: 0 });
  }, [identity]);

  const focusGrid = useCallback(() => grid.current?.focus({ preventScroll: true }), []);

  return { scroller, grid, virtualizer, searchBox, headerRef, topReserve, focusGrid };
}

export type RegistryGrid = ReturnType<typeof useRegistryGrid>;

// The register's keys: Ctrl+F finds, and outside fields and overlays the selection keys act
// on the loaded rows. Returns what the grid does when it takes the focus.
export function useRegistryKeys(
  table: RegistryGrid,
  bottomReserve: number,
  rows: readonly Organization[],
  ids: readonly number[],
  picked: Pick<RegistrySelectionState, "selection" | "setSelection" | "cursorShown" | "setCursorShown" | "change" | "openCard">,
) {
  const { scroller, grid, virtualizer, searchBox, topReserve } = table;
  const { selection, setSelection, cursorShown, setCursorShown, change, openCard } = picked;

  const onKey = useEffectEvent((event: KeyboardEvent) => {
    if (event.defaultPrevented || event.isComposing) return;
    const command = event.ctrlKey || event.metaKey;
    const isFind = command && !event.shiftKey && !event.altKey && (event.code === "KeyF" || event.key.toLowerCase() === "f");
    if (isFind && !overlayOpen()) {
      event.preventDefault();
      searchBox.current?.focus();
      searchBox.current?.select();
      return;
    }
    if (isTyping(event.target) || overlayOpen()) return;
    const action = commandOf({ key: event.key, code: event.code, shift: event.shiftKey, alt: event.altKey, command });
    if (!action) return;
    if (ids.length === 0) return;
    const active = document.activeElement;
    const onBody = active === null || active === document.body || active === grid.current;
    switch (action.kind) {
      case "add-all":
        event.preventDefault();
        change((s) => addAll(s, ids));
        return;
      case "clear":
        if (selection.selected.size === 0 && selection.anchor === null) return;
        event.preventDefault();
        change(clear);
        return;
      case "toggle-cursor":
      case "open-cursor": {
        if (!onBody || selection.focus === null || !ids.includes(selection.focus)) return;
        event.preventDefault();
        const focus = selection.focus;
        if (action.kind === "open-cursor") openCard(focus);
        else change((s) => toggle(s, focus));
        return;
      }
      case "move": {
        event.preventDefault();
        const page = pageRows(scroller.current?.clientHeight ?? null, topReserve, bottomReserve);
        const step = stepOf(action.step, page, ids.length);
        const apply = (s: RegistrySelection) => move(s, ids, step, action.extend);
        if (action.extend) change(apply);
        else setSelection(apply);
        setCursorShown(true);
        grid.current?.focus({ preventScroll: true });
        return;
      }
    }
  });
  useEffect(() => {
    const listener = (event: KeyboardEvent) => onKey(event);
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, []);

  // The cursor row is scrolled into view only as far as needed.
  useEffect(() => {
    if (!cursorShown || selection.focus === null) return;
    const index = ids.indexOf(selection.focus);
    if (index >= 0) virtualizer.current?.scrollToIndex(index, { align: "auto" });
  }, [cursorShown, selection.focus, ids, virtualizer]);

  // Reached by keyboard, the grid frames its first row in view unless the cursor is on a loaded row.
  return (fromKeyboard: boolean) => {
    if (!fromKeyboard || ids.length === 0) return;
    const top = (scroller.current?.scrollTop ?? 0) + topReserve;
    const first = (virtualizer.current?.getVirtualItems() ?? []).find((item) => item.index < rows.length && item.end > top);
    const id = first ? rows[first.index]?.id : ids[0];
    if (id === undefined) return;
    setSelection((s) => (s.focus !== null && ids.includes(s.focus) ? s : { ...s, focus: id }));
    setCursorShown(true);
  };
}

// "Повторить" at the end of the list leaves the keyboard on its row, and that row leaves the
// drawn ones when the page comes. The keyboard goes on to the first new row, the cursor with it,
// unless it went elsewhere meanwhile.
export function useMoreRetry(
  table: RegistryGrid,
  identity: string,
  ids: readonly number[],
  picked: Pick<RegistrySelectionState, "setSelection" | "setCursorShown">,
  fetchMore: () => void,
) {
  const waiting = useRef<{ identity: string; from: number } | null>(null);
  const { grid } = table;
  const { setSelection, setCursorShown } = picked;
  useLayoutEffect(() => {
    const wait = waiting.current;
    if (wait === null) return;
    if (wait.identity !== identity) {
      waiting.current = null;
      return;
    }
    const id = ids[wait.from];
    if (id === undefined) return;
    waiting.current = null;
    const active = document.activeElement;
    if (active !== null && active !== document.body && active.closest("[data-slot=registry-more]") === null) return;
    setSelection((s) => ({ ...s, focus: id }));
    setCursorShown(true);
    grid.current?.focus({ preventScroll: true });
  });
  return () => {
    waiting.current = { identity, from: ids.length };
    fetchMore();
  };
}
