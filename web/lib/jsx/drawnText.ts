// Record texts are kept whole wherever the program holds, copies, saves or sends
// them; only what is drawn is bounded. No text laid out on a page is longer than
// this, so a megabyte of text in an answer never becomes a megabyte of layout.
export const drawnTextBound = 4000;

// The text cut to `bound` characters and "…", never splitting a character that
// takes two UTF-16 units.
export function cutText(value: string, bound = drawnTextBound): string {
  if (value.length <= bound) return value;
  const code = value.charCodeAt(bound - 1);
  const end = code >= 0xd800 && code <= 0xdbff ? bound - 1 : bound;
  return `${value.slice(0, end)}…`;
}

// Children as drawn: every text among them cut to the bound. The same value
// comes back when nothing needed cutting, so elements keep their props.
function boundChildren(children: unknown): unknown {
  if (typeof children === "string") return children.length > drawnTextBound ? cutText(children) : children;
  if (!Array.isArray(children)) return children;
  let bounded: unknown[] | null = null;
  for (let i = 0; i < children.length; i += 1) {
    const child: unknown = children[i];
    const drawn = boundChildren(child);
    if (drawn !== child) {
      bounded ??= children.slice();
      bounded[i] = drawn;
    }
  }
  return bounded ?? children;
}

// Props the browser draws or speaks as text, under the names page elements give
// them. No component here takes a kept value under these names, so they are cut
// on every element, whatever its kind: a Radix primitive, a motion element or a
// router link makes its page element with React's own runtime, past this one.
const drawnAttributes = ["title", "aria-label", "aria-description", "aria-valuetext", "placeholder", "alt"] as const;

// An element's props with what it draws bounded: the texts among its children
// and the attributes drawn as text, whatever its kind (a component passes them
// on to be drawn). Values meant to be kept or edited (an input's value, a copy
// button's text, a link's address) are left whole.
export function boundProps<P>(props: P): P {
  if (typeof props !== "object" || props === null) return props;
  const given = props as Record<string, unknown>;
  let bounded: Record<string, unknown> | null = null;
  if ("children" in given) {
    const children = boundChildren(given.children);
    if (children !== given.children) bounded = { ...given, children };
  }
  for (const name of drawnAttributes) {
    const value = given[name];
    if (typeof value === "string" && value.length > drawnTextBound) {
      bounded ??= { ...given };
      bounded[name] = cutText(value);
    }
  }
  return (bounded ?? given) as P;
}
