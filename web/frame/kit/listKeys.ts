// Rules shared by the lists filtered as typed: how a text is compared with what is typed, and
// where the keys move the highlighted row.

// A text as typing is matched against it: trimmed, lower case, "ё" read as "е".
export const foldForSearch = (text: string) => text.trim().toLocaleLowerCase("ru").replace(/ё/g, "е");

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
