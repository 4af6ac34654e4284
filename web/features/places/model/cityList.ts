// The new target's city list: what typing leaves of it.

import type { City } from "../../../lib/records";
import { foldForSearch } from "../../../frame/kit/listKeys";

// The cities whose name holds what is typed, those that begin with it first; each part keeps
// the server's order.
export function matchingCities(cities: readonly City[], typed: string): readonly City[] {
  const wanted = foldForSearch(typed);
  if (wanted === "") return cities;
  const starting: City[] = [];
  const holding: City[] = [];
  for (const city of cities) {
    const at = foldForSearch(city.name).indexOf(wanted);
    if (at === 0) starting.push(city);
    else if (at > 0) holding.push(city);
  }
  return [...starting, ...holding];
}
