import { useCallback, useRef, type FocusEvent, type RefCallback } from "react";
import { landAfter, trailOf } from "./focusKeeper";

// A menu item that opens an overlay disappears with its menu; the lasting
// opener is the button the menu belongs to (a sub-menu's, its parent's).
export function lastingOpener(element: HTMLElement): HTMLElement {
  let current = element;
  for (let depth = 0; depth < 4; depth += 1) {
    const menu = current.closest('[role="menu"]');
    const id = menu?.getAttribute("aria-labelledby");
    const owner = id ? current.ownerDocument.getElementById(id) : null;
    if (!(owner instanceof HTMLElement)) break;
    current = owner;
  }
  return current;
}

// Focuses the element if it can still take focus; says whether it did.
export function refocus(element: HTMLElement | null): boolean {
  if (!element?.isConnected) return false;
  element.focus({ preventScroll: true });
  return element.ownerDocument.activeElement === element;
}

export interface FocusReturnOptions<T extends HTMLElement, O extends Event> {
  onCloseAutoFocus?: (event: Event) => void;
  onFocus?: (event: FocusEvent<T>) => void;
  // A non-modal overlay closed by a press elsewhere leaves focus where that
  // press put it.
  onInteractOutside?: (event: O) => void;
}

export interface FocusReturn<T extends HTMLElement, O extends Event> {
  ref: RefCallback<T>;
  onFocus: (event: FocusEvent<T>) => void;
  onInteractOutside: (event: O) => void;
  onCloseAutoFocus: (event: Event) => void;
}

// Overlays opened from state (no trigger of their own), or whose trigger was
// replaced, would hand focus to the page body on close. This remembers the
// element focused when the overlay's content appears and gives focus back to
// it on close; when it is gone or cannot take focus, the primitive's own rule
// applies. Its parts go onto the primitive's content element; a modal one
// leaves out onInteractOutside, as a press on its overlay moves no focus.
export function useFocusReturn<T extends HTMLElement, O extends Event = Event>(options: FocusReturnOptions<T, O> = {}): FocusReturn<T, O> {
  // The content element the opener was taken for: a new element is a new showing.
  const shown = useRef<{ content: HTMLElement | null; opener: HTMLElement | null; stood: Stood; outside: boolean }>({
    content: null,
    opener: null,
    stood: [],
    outside: false,
  });

  const remember = useCallback((content: HTMLElement, candidate: EventTarget | null) => {
    if (shown.current.content === content) return;
    const fromOutside = candidate instanceof HTMLElement && candidate !== content.ownerDocument.body && !content.contains(candidate);
    const opener = fromOutside ? lastingOpener(candidate) : null;
    shown.current = { content, opener, stood: opener ? trailOf(opener) : [], outside: false };
  }, []);

  // Usually the content appears before focus moves into it; an autofocused
  // field inside takes focus first, and then the focus event names the opener.
  // The callback keeps its identity, so a re-render takes no new opener.
  const ref = useCallback(
    (content: T | null) => {
      if (content) remember(content, content.ownerDocument.activeElement);
    },
    [remember],
  );

  return {
    ref,
    onFocus: (event) => {
      options.onFocus?.(event);
      remember(event.currentTarget, event.relatedTarget);
    },
    onInteractOutside: (event) => {
      options.onInteractOutside?.(event);
      if (!event.defaultPrevented) shown.current.outside = true;
    },
    onCloseAutoFocus: (event) => {
      options.onCloseAutoFocus?.(event);
      const { opener, stood, outside } = shown.current;
      shown.current = { ...shown.current, opener: null, stood: [] };
      if (event.defaultPrevented || outside) return;
      // An opener taken away meanwhile (a bar that went with the selection the dialog used up)
      // hands focus to where it stood.
      if (refocus(opener) || landWhereItStood(stood)) event.preventDefault();
    },
  };
}

type Stood = ReturnType<typeof trailOf>;

// Focus goes where a control taken away stood, in the closest part of the page that stays;
// says whether there was one.
function landWhereItStood(stood: Stood): boolean {
  const step = stood.find(({ place }) => place.isConnected);
  if (!step) return false;
  landAfter(step.place, step.before);
  return true;
}
