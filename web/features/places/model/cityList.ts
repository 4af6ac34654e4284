// The new target's city list: what typing leaves of it and where the keys move in it.

import type { City } from "../../../lib/records";

const fold = (text: string) => text.trim().toLocaleLowerCase("ru").replace(/ё/g, "е");

// The cities whose name holds what is typed, those that begin with it first; each part keeps
// the server's order.
export function matchingCities(cities: readonly City[], typed: string): readonly City[] {
  const wanted = fold(typed);
  if (wanted === "") return cities;
  const starting: City[] = [];
  const holding: City[] = [];
  for (const city of cities) {
    const at = fold(city.name).indexOf(wanted);
    if (at === 0) starting.push(city);
    else if (at > 0) holding.push(city);
  }
  return [...starting, ...holding];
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
