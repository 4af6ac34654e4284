// The register's selection: chosen company ids, the anchor of the last range
// and the cursor row. Every operation works on the loaded ids in display order.

export interface RegistrySelection {
  selected: ReadonlySet<number>;
  anchor: number | null;
  focus: number | null;
}

export const emptySelection: RegistrySelection = { selected: new Set(), anchor: null, focus: null };

export type TriState = "none" | "some" | "all";

export function triState(ids: readonly number[], selected: ReadonlySet<number>): TriState {
  if (ids.length === 0 || selected.size === 0) return "none";
  const distinct = new Set(ids);
  let chosen = 0;
  for (const id of distinct) if (selected.has(id)) chosen++;
  if (chosen === 0) return "none";
  return chosen === distinct.size ? "all" : "some";
}

export function toggle(selection: RegistrySelection, id: number): RegistrySelection {
  const selected = new Set(selection.selected);
  if (selected.has(id)) selected.delete(id);
  else selected.add(id);
  return { selected, anchor: id, focus: id };
}

export function addAll(selection: RegistrySelection, ids: readonly number[]): RegistrySelection {
  if (ids.length === 0) return selection;
  return { selected: new Set([...selection.selected, ...ids]), anchor: ids[ids.length - 1] ?? null, focus: selection.focus };
}

export function clear(selection: RegistrySelection): RegistrySelection {
  if (selection.selected.size === 0 && selection.anchor === null) return selection;
  return { selected: new Set(), anchor: null, focus: selection.focus };
}

// The ids from one position to the other, the upper end cut to the list.
export function range(ids: readonly number[], a: number, b: number): number[] {
  const low = Math.max(0, Math.min(a, b));
  const high = Math.min(Math.max(a, b), ids.length - 1);
  return ids.slice(low, high + 1);
}

// Whole mode is on while the chosen set is the very set marked when "Все"
// was pressed; a change first widens it to every loaded row.
export function resolveWhole(
  selection: RegistrySelection,
  wholeMark: ReadonlySet<number> | null,
  ids: readonly number[],
): RegistrySelection {
  return wholeMark !== null && selection.selected === wholeMark ? addAll(selection, ids) : selection;
}

export interface ClickKeys {
  extend: boolean;
  toggle: boolean;
}

export function click(selection: RegistrySelection, ids: readonly number[], id: number, keys: ClickKeys): RegistrySelection {
  const plain = (): RegistrySelection => (keys.toggle ? toggle(selection, id) : { selected: new Set([id]), anchor: id, focus: id });
  const at = ids.indexOf(id);
  if (at < 0) return plain();
  if (keys.extend && keys.toggle && selection.selected.has(id)) {
    const selected = new Set(selection.selected);
    selected.delete(id);
    return { selected, anchor: id, focus: id };
  }
  const anchorAt = selection.anchor === null ? -1 : ids.indexOf(selection.anchor);
  if (keys.extend && anchorAt >= 0) {
    return {
      selected: new Set([...selection.selected, ...range(ids, anchorAt, at)]),
      anchor: selection.anchor,
      focus: id,
    };
  }
  return plain();
}

// The header box: all loaded rows off when all are on, else all on.
export function toggleLoaded(selection: RegistrySelection, ids: readonly number[]): RegistrySelection {
  if (triState(ids, selection.selected) !== "all") return addAll(selection, ids);
  const selected = new Set(selection.selected);
  for (const id of ids) selected.delete(id);
  return { selected, anchor: selected.size === 0 ? null : selection.anchor, focus: selection.focus };
}

// Moves the cursor by a signed step; with extend the range from the anchor
// follows it, shrinking back when the cursor returns.
export function move(selection: RegistrySelection, ids: readonly number[], step: number, extend: boolean): RegistrySelection {
  if (ids.length === 0) return selection;
  const last = ids.length - 1;
  let start = selection.focus === null ? -1 : ids.indexOf(selection.focus);
  if (start < 0 && selection.anchor !== null) start = ids.indexOf(selection.anchor);
  if (start < 0) {
    const target = step > 0 ? Math.min(step - 1, last) : 0;
    const focus = ids[target] ?? null;
    if (!extend) return { ...selection, focus };
    return {
      selected: new Set([...selection.selected, ...range(ids, 0, target)]),
      anchor: selection.anchor ?? ids[0] ?? null,
      focus,
    };
  }
  const to = Math.min(last, Math.max(0, start + step));
  if (!extend) return { ...selection, focus: ids[to] ?? null };
  const anchorAt = selection.anchor === null ? -1 : ids.indexOf(selection.anchor);
  const from = anchorAt >= 0 ? anchorAt : start;
  const within = (position: number, a: number, b: number) => position >= Math.min(a, b) && position <= Math.max(a, b);
  const selected = new Set(selection.selected);
  for (let p = Math.min(start, to); p <= Math.max(start, to); p++) {
    if (within(p, from, start) && !within(p, from, to)) selected.delete(ids[p] as number);
  }
  for (const id of range(ids, from, to)) selected.add(id);
  return { selected, anchor: ids[from] ?? null, focus: ids[to] ?? null };
}

export const rowStride = 52;

// Rows in a page of the table: 10 while it is not measured.
export function pageRows(visibleHeight: number | null, topReserve: number, bottomReserve: number): number {
  if (visibleHeight === null || visibleHeight <= 0) return 10;
  return Math.max(1, Math.floor((visibleHeight - topReserve - bottomReserve) / rowStride));
}

export type SelectionCommand =
  | { kind: "add-all" }
  | { kind: "clear" }
  | { kind: "move"; step: "up" | "down" | "page-up" | "page-down" | "first" | "last"; extend: boolean }
  | { kind: "toggle-cursor" }
  | { kind: "open-cursor" };

export interface KeyFacts {
  key: string;
  code: string;
  shift: boolean;
  alt: boolean;
  command: boolean;
}

// The command of a key press on the register, or null.
export function commandOf(keys: KeyFacts): SelectionCommand | null {
  if (keys.alt) return null;
  if (keys.command) {
    const isA = keys.code === "KeyA" || keys.key.toLowerCase() === "a" || keys.key.toLowerCase() === "ф";
    if (!isA) return null;
    return keys.shift ? { kind: "clear" } : { kind: "add-all" };
  }
  const extend = keys.shift;
  switch (keys.key) {
    case "Escape":
      return { kind: "clear" };
    case "ArrowUp":
      return { kind: "move", step: "up", extend };
    case "ArrowDown":
      return { kind: "move", step: "down", extend };
    case "PageUp":
      return { kind: "move", step: "page-up", extend };
    case "PageDown":
      return { kind: "move", step: "page-down", extend };
    case "Home":
      return { kind: "move", step: "first", extend };
    case "End":
      return { kind: "move", step: "last", extend };
    case " ":
      return keys.shift ? null : { kind: "toggle-cursor" };
    case "Enter":
      return keys.shift ? null : { kind: "open-cursor" };
    default:
      return null;
  }
}

export function stepOf(step: "up" | "down" | "page-up" | "page-down" | "first" | "last", page: number, length: number): number {
  switch (step) {
    case "up":
      return -1;
    case "down":
      return 1;
    case "page-up":
      return -page;
    case "page-down":
      return page;
    case "first":
      return -length;
    case "last":
      return length;
  }
}
