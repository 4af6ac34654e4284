// Rules shared by the lists filtered as typed: how a text is compared with what is typed, which
// keys type into the filter, and where the keys move the highlighted row.

import { charactersOf } from "../../lib/characters";

// A text as typing is matched against it: trimmed, lower case, "ё" read as "е".
export const foldForSearch = (text: string) => text.trim().toLocaleLowerCase("ru").replace(/ё/g, "е");

// The character a key types into a filter field: one character pressed without a command
// modifier; null for every other key.
export function typedCharacter(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "isComposing">): string | null {
  if (event.isComposing || event.ctrlKey || event.metaKey || event.altKey) return null;
  return charactersOf(event.key).length === 1 ? event.key : null;
}

// A filter's text after a key that reached the list before its field did: a character is
// added, Backspace takes the last one away; null for a key that does not type.
export function typedWithKey(
  text: string,
  event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "isComposing">,
): string | null {
  const character = typedCharacter(event);
  if (character !== null) return text + character;
  if (event.key === "Backspace" && !event.isComposing && !event.ctrlKey && !event.metaKey && !event.altKey) {
    return charactersOf(text).slice(0, -1).join("");
  }
  return null;
}

// Puts the keyboard in a filter field with the caret after its text. A field focused with its
// text selected would let the next key replace what was typed before it took the keyboard.
export function focusAfterText(field: HTMLInputElement | null) {
  if (!field) return;
  field.focus({ preventScroll: true });
  const end = field.value.length;
  field.setSelectionRange(end, end);
}

// The row a list key moves to from `at` in a list of `count` rows, `page` of them in view;
// null for a key that does not move. The list does not wrap around.
export function movedRow(key: string, at: number, count: number, page: number): number | null {
  if (count === 0) return null;
  const last = count - 1;
  const step = Math.max(1, page);
  switch (key) {
    case "ArrowDown":
      return Math.min(at + 1, last);
    case "ArrowUp":
      return Math.max(at - 1, 0);
    case "PageDown":
      return Math.min(at + step, last);
    case "PageUp":
      return Math.max(at - step, 0);
    case "Home":
      return 0;
    case "End":
      return last;
    default:
      return null;
  }
}
