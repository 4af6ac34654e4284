import { ApiError } from "../../lib/apiError";
import { charactersOf } from "../../lib/characters";
import { typedCharacter } from "../kit/listKeys";

// The search palette's rules, apart from drawing.

export const minSearchLength = 2;
export const searchDebounceMs = 250;

// Command or Control with the K key, by its place on the keyboard or by its letter.
export const isPaletteToggle = (event: Pick<KeyboardEvent, "metaKey" | "ctrlKey" | "code" | "key">) =>
  (event.metaKey || event.ctrlKey) && (event.code === "KeyK" || event.key.toLowerCase() === "k");

export interface SearchState {
  open: boolean;
  typed: string;
  searched: string;
  // The answer in hand is the searched text's own, not an earlier one kept on screen.
  answered: boolean;
}

export const isSearching = (state: Pick<SearchState, "open" | "searched">) => state.open && state.searched.length >= minSearchLength;

export const isBusy = (state: SearchState) => isSearching(state) && (!state.answered || state.typed.trim() !== state.searched);

// What Enter in the box does: remember the text until its results are there.
export function pendingOnEnter(state: SearchState): string | null {
  const text = state.typed.trim();
  if (!state.open || text.length < minSearchLength) return null;
  return text !== state.searched || isBusy(state) ? text : null;
}

export type PendingStep = { kind: "keep" } | { kind: "forget" } | { kind: "open"; id: number | null };

// What becomes of a remembered Enter as the state changes.
export function pendingStep(pending: string, state: SearchState, firstId: number | null): PendingStep {
  if (state.typed.trim() !== pending) return { kind: "forget" };
  if (state.searched !== pending || isBusy(state)) return { kind: "keep" };
  return { kind: "open", id: firstId };
}

// Keys pressed after the palette was asked for and before its box can take them: a single
// character, Backspace, Enter (kept for the box), Escape (closes); anything else is left alone.
export function earlyKey(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "isComposing">): string | null {
  if (event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return null;
  if (event.key === "Backspace" || event.key === "Enter" || event.key === "Escape") return event.key;
  return typedCharacter(event);
}

// The keys held for the box while the palette opens: a listener hears all of them so far at
// once and then each new one; once released, keys reach the box itself.
export interface EarlyKeys {
  held: () => readonly string[];
  listen: (listener: (keys: readonly string[]) => void) => void;
  release: () => void;
}

// The box's text after the early keys, and the Enter among them still waiting for results.
export function replayKeys(keys: readonly string[]): { typed: string; pending: string | null } {
  let typed = "";
  let pending: string | null = null;
  for (const key of keys) {
    if (key === "Backspace") typed = charactersOf(typed).slice(0, -1).join("");
    else if (key === "Enter") pending = pendingOnEnter({ open: true, typed, searched: "", answered: false });
    else if (key !== "Escape") typed += key;
  }
  return { typed, pending: pending !== null && pending === typed.trim() ? pending : null };
}

// The sentence of a failed search.
export function searchFailureText(failure: unknown): string {
  if (failure instanceof ApiError && !(failure.offline && !failure.slow)) return failure.message;
  return "Нет связи с сервером";
}

export const registrySearchPath = (searched: string) => `/registry?q=${encodeURIComponent(searched)}`;
