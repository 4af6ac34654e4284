import { Children, cloneElement, isValidElement, type ReactElement, type ReactNode, type Ref, type RefCallback } from "react";
import { extendTailwindMerge } from "tailwind-merge";
import { createCN, createTV } from "tailwind-variants/lite";

// The theme's own class names that share a prefix with colour classes: without
// them `text-label-sm text-text-sub-600` would lose its size to the colour.
export const typeClassNames = [
  "title-h3",
  "title-h4",
  "title-h5",
  "title-h6",
  "label-lg",
  "label-md",
  "label-sm",
  "label-xs",
  "paragraph-sm",
  "paragraph-xs",
  "subheading-xs",
  "subheading-2xs",
] as const;

const shadowNames = ["regular-xs", "regular-md", "tooltip", "toggle-switch", "focus-primary", "focus-important", "focus-error"];

const mergeClasses = extendTailwindMerge({
  extend: {
    theme: {
      text: [...typeClassNames],
      shadow: shadowNames,
      radius: ["10", "20"],
    },
  },
});

// Joins class names (strings, arrays, objects of flags) and lets a later class
// replace an earlier one of the same group.
export const cn = createCN({ twMerge: mergeClasses });

// Variant recipes with the same conflict rules as `cn`.
export const tv = createTV({ twMerge: mergeClasses });

// Passes the root's variant props to the parts named in `displayNames`,
// wherever they sit below it: also inside an element the caller supplied
// (a link rendered with the root's classes). A part's own props win.
// Names are compared as set on `displayName`, which minification keeps.
export function cloneChildrenWithProps(
  children: ReactNode,
  options: { displayNames: readonly string[]; props: Record<string, unknown> },
): ReactNode {
  const props = Object.fromEntries(Object.entries(options.props).filter(([, value]) => value !== undefined));

  const visit = (node: ReactNode): ReactNode => {
    if (!isValidElement(node)) return node;
    const element = node as ReactElement<{ children?: ReactNode }>;
    const type = element.type as { displayName?: string } | string;
    const name = typeof type === "string" ? undefined : type.displayName;
    if (name !== undefined && options.displayNames.includes(name)) {
      return cloneElement(element, { ...props, ...(element.props as object) });
    }
    const inner = element.props.children;
    if (inner === undefined || typeof inner === "function") return element;
    return cloneElement(element, undefined, mapChildren(inner));
  };

  // A single element stays a single element, so a Slot can still take it.
  const mapChildren = (nodes: ReactNode): ReactNode => (isValidElement(nodes) ? visit(nodes) : Children.map(nodes, visit));

  return mapChildren(children);
}

// One element for several references (callbacks and ref objects); the
// callbacks' clean-ups run when React detaches the element.
export function mergeRefs<T>(...refs: ReadonlyArray<Ref<T> | undefined>): RefCallback<T> {
  return (value) => {
    const cleanups = refs.map((ref) => {
      if (typeof ref === "function") {
        const cleanup = ref(value);
        return typeof cleanup === "function" ? cleanup : () => ref(null);
      }
      if (ref) {
        ref.current = value;
        return () => {
          ref.current = null;
        };
      }
      return () => {};
    });
    return () => cleanups.forEach((cleanup) => cleanup());
  };
}

// Focus rings for buttons that are not kit buttons.
export const focusRing = {
  outer:
    "outline-none focus-visible:ring-2 focus-visible:ring-primary-base focus-visible:ring-offset-2 focus-visible:ring-offset-bg-white-0",
  inset: "outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-primary-base",
} as const;
