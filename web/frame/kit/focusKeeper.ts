import { useEffect } from "react";

// Keeps the keyboard's place. When the control that holds the focus goes away or can no
// longer hold it (removed, replaced, disabled, hidden, made inert), the focus would fall to
// the page body and the next Tab would start from the top of the page. Instead it goes to
// what took the control's place, else to the nearest part of the page that stays: the next
// control after where it stood there, else that part's title, else the part itself.

const controls = "a[href], button, input, select, textarea, summary, [tabindex]";
const headings = "h1, h2, h3, h4, h5, h6";

// Whether the element can still hold the focus where it stands.
export function canHold(element: HTMLElement): boolean {
  if (!element.isConnected || element.matches(":disabled")) return false;
  if (element.closest("[inert], [hidden]") !== null) return false;
  return typeof element.checkVisibility !== "function" || element.checkVisibility();
}

const takesTab = (element: HTMLElement) =>
  element.tabIndex >= 0 && !element.matches(":disabled") && element.closest("[inert], [hidden]") === null;

// One ancestor of the focused element and the siblings ahead of the branch holding it,
// the nearest first.
interface Step {
  place: HTMLElement;
  before: Element[];
}

export function trailOf(element: HTMLElement): Step[] {
  const steps: Step[] = [];
  const root = element.ownerDocument.body;
  for (
    let child: HTMLElement = element, place = element.parentElement;
    place && place !== root;
    child = place, place = place.parentElement
  ) {
    const before: Element[] = [];
    for (let sibling = child.previousElementSibling; sibling; sibling = sibling.previousElementSibling) before.push(sibling);
    steps.push({ place, before });
  }
  return steps;
}

// Focuses a part of the page that is no control: it takes the focus for this one visit.
function focusPlace(place: HTMLElement) {
  if (!place.hasAttribute("tabindex")) {
    place.setAttribute("tabindex", "-1");
    place.addEventListener("blur", () => place.removeAttribute("tabindex"), { once: true });
  }
  place.focus({ preventScroll: true });
}

// Where focus goes when what had it left `place`: the first control after the nearest of
// `before` (the children of `place` that stood ahead of it, nearest first) still there; with
// none, the place's title; with none, the place itself.
export function landAfter(place: HTMLElement, before: readonly Element[]): void {
  const anchor = before.find((child) => child.parentElement === place) ?? null;
  for (const element of place.querySelectorAll<HTMLElement>(controls)) {
    if (!takesTab(element)) continue;
    const after =
      anchor === null || (anchor.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING && !anchor.contains(element));
    if (!after) continue;
    element.focus({ preventScroll: true });
    if (element.ownerDocument.activeElement === element) return;
  }
  focusPlace(place.querySelector<HTMLElement>(headings) ?? place);
}

// What the keeper knows of a focused element.
interface Held {
  element: HTMLElement;
  trail: Step[];
  // The page the element stood on.
  path: string;
  // The element focused before the layer this one stands in (a dialog's opener).
  opener: Held | null;
  // Set when the keeper itself put the focus here: the place first lost, so that a landing
  // that goes in turn is followed by one from that first place.
  origin: Held | null;
}

// The part of the page directly under the body that holds the element: the app or an overlay.
function layerOf(element: Element): Element {
  let current = element;
  while (current.parentElement && current.parentElement !== element.ownerDocument.body) current = current.parentElement;
  return current;
}

// The nearest part of the page around the element that stays and can take the focus.
const stillThere = (held: Held) => held.trail.find(({ place }) => place.isConnected && place.closest("[inert], [hidden]") === null) ?? null;

export function keepFocus(document: Document): () => void {
  const window = document.defaultView;
  let held: Held | null = null;
  // Set while the keeper moves the focus itself.
  let landing: Held | null = null;
  let deferred: ReturnType<typeof setTimeout> | undefined;
  // A press outside the focused element since it took the focus: what goes then went by the
  // user's own hand (a press on empty space, outside an overlay), and the focus stays put.
  let pressedElsewhere = false;

  const lost = () => {
    const active = document.activeElement;
    return active === null || active === document.body;
  };

  const land = (from: Held, move: () => void) => {
    landing = from.origin ?? from;
    try {
      move();
    } finally {
      landing = null;
    }
  };

  const rescue = (what: Held) => {
    const from = what.origin ?? what;
    if (from.path !== window?.location.pathname) {
      // A new page: the keyboard starts at its top.
      const main = document.querySelector<HTMLElement>("main");
      if (main) land(from, () => focusPlace(main));
      return;
    }
    // A whole overlay went: its opener, or where the opener stood.
    for (let current: Held | null = from; current; current = current.opener) {
      if (current !== from && canHold(current.element)) {
        const target = current.element;
        land(from, () => target.focus({ preventScroll: true }));
        return;
      }
      const step = stillThere(current);
      if (step) {
        land(from, () => landAfter(step.place, step.before));
        return;
      }
    }
  };

  const check = () => {
    const what = held;
    if (what === null || canHold(what.element)) return;
    if (!lost() && document.activeElement !== what.element) return;
    if (pressedElsewhere) {
      held = null;
      return;
    }
    if (stillThere(what.origin ?? what)) {
      rescue(what);
      return;
    }
    // The overlay that held it closed: its own primitive gives the focus back first.
    clearTimeout(deferred);
    deferred = setTimeout(() => {
      if (held === what && lost()) rescue(what);
    }, 0);
  };

  const onPointerDown = (event: PointerEvent) => {
    pressedElsewhere = held !== null && !(event.target instanceof Node && held.element.contains(event.target));
  };

  const onFocusIn = (event: FocusEvent) => {
    pressedElsewhere = false;
    const element = event.target;
    if (!(element instanceof HTMLElement) || element === document.body) return;
    if (held?.element === element) return;
    const before = held;
    const layer = layerOf(element);
    let opener = before === null ? null : layerOf(before.element) === layer || !before.element.isConnected ? before.opener : before;
    // Back in an opener's layer: what opened that layer is the opener now.
    for (let current = opener; current; current = current.opener) {
      if (layerOf(current.element) === layer) {
        opener = current.opener;
        break;
      }
    }
    held = { element, trail: trailOf(element), path: window?.location.pathname ?? "", opener, origin: landing };
  };

  const onFocusOut = (event: FocusEvent) => {
    if (event.relatedTarget !== null || held?.element !== event.target) return;
    const what = held;
    queueMicrotask(() => {
      if (held !== what || !lost()) return;
      // Focus left for nothing while the element stays: a press on empty space, not a loss.
      if (canHold(what.element)) held = null;
      else check();
    });
  };

  // Each change either loses the focused element or may move where it stands.
  const observer = new MutationObserver(() => {
    const what = held;
    if (what === null) return;
    if (!canHold(what.element)) {
      check();
      return;
    }
    what.trail = trailOf(what.element);
    for (let opener = what.opener; opener; opener = opener.opener) {
      if (opener.element.isConnected) opener.trail = trailOf(opener.element);
    }
  });
  observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["disabled", "hidden", "inert"] });
  document.addEventListener("focusin", onFocusIn);
  document.addEventListener("focusout", onFocusOut);
  document.addEventListener("pointerdown", onPointerDown, true);
  if (document.activeElement instanceof HTMLElement && document.activeElement !== document.body) {
    const element = document.activeElement;
    held = { element, trail: trailOf(element), path: window?.location.pathname ?? "", opener: null, origin: null };
  }
  return () => {
    observer.disconnect();
    clearTimeout(deferred);
    document.removeEventListener("focusin", onFocusIn);
    document.removeEventListener("focusout", onFocusOut);
    document.removeEventListener("pointerdown", onPointerDown, true);
  };
}

// Mounted once at the root: the one keeper of the keyboard's place for every page.
export function FocusKeeper(): null {
  useEffect(() => keepFocus(document), []);
  return null;
}
