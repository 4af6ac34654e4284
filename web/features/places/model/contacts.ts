// Phones and names on a place's card.

import type { PlaceRow } from "../../../lib/records";
import { upperFirst } from "./text";

// Equal when both carry at least 10 digits and the last 10 agree; else when
// the trimmed texts agree.
export function samePhone(a: string, b: string): boolean {
  const da = a.replace(/\D/g, "");
  const db = b.replace(/\D/g, "");
  if (da.length >= 10 && db.length >= 10) return da.slice(-10) === db.slice(-10);
  return a.trim() === b.trim();
}

export function otherPhones(place: Pick<PlaceRow, "org_phone" | "phones" | "org_mobile">): string[] {
  const taken: string[] = [];
  for (const phone of [place.org_phone, ...place.phones]) {
    if (!phone || phone.trim() === "") continue;
    if (place.org_mobile && samePhone(phone, place.org_mobile)) continue;
    if (taken.some((t) => samePhone(t, phone))) continue;
    taken.push(phone);
  }
  return taken;
}

// Surname and initials: "Иванова Анна Петровна" → "Иванова А. П.".
export function shortFio(fio: string): string {
  const [surname = "", ...rest] = fio.trim().split(/\s+/);
  return [surname, ...rest.map((word) => `${word.charAt(0).toUpperCase()}.`)].join(" ");
}

// Every word and every hyphenated part with a capital: "ИВАНОВА-ПЕТРОВА АННА" → "Иванова-Петрова Анна".
export function capitalizeName(name: string): string {
  return name
    .toLowerCase()
    .split(/(\s+|-)/)
    .map((part) => upperFirst(part))
    .join("");
}
