// The dataset page's own rules.

// The page parameter names a dataset only as a positive whole number.
export function parseDatasetId(param: string | null): number | null {
  if (param === null || !/^[1-9][0-9]*$/.test(param)) return null;
  const id = Number(param);
  return Number.isSafeInteger(id) ? id : null;
}

export interface CursorKey {
  key: string;
  metaKey?: boolean;
  ctrlKey?: boolean;
  altKey?: boolean;
}

export type CursorMove = { kind: "move"; to: number } | { kind: "open"; at: number } | null;

// What a key does on the companies grid of `count` rows with the cursor at
// `cursor`; null leaves the key to the browser. Ctrl, Alt and Cmd combinations
// belong to the browser and the window.
export function cursorMove(event: CursorKey, cursor: number, count: number): CursorMove {
  if (event.metaKey || event.ctrlKey || event.altKey || count === 0) return null;
  const last = count - 1;
  const at = Math.min(Math.max(cursor, 0), last);
  const to = (index: number): CursorMove => ({ kind: "move", to: Math.min(Math.max(index, 0), last) });
  switch (event.key) {
    case "ArrowDown":
      return to(cursor < 0 ? 0 : at + 1);
    case "ArrowUp":
      return to(cursor < 0 ? 0 : at - 1);
    case "PageDown":
      return to(cursor < 0 ? 0 : at + 10);
    case "PageUp":
      return to(at - 10);
    case "Home":
      return to(0);
    case "End":
      return to(last);
    case "Enter":
    case " ":
      return cursor < 0 ? null : { kind: "open", at };
    default:
      return null;
  }
}
