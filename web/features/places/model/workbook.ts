// The workbook saved on this computer: its columns, rows and file name.

import { trimmedOrNull } from "../../../lib/apiEndpoints";
import { formatNumber } from "../../../lib/format";
import type { PlaceRow, PlacesTarget } from "../../../lib/records";
import type { XlsxColumn, XlsxValue } from "../../../lib/xlsxWriter";
import { directorKindOf, directorPhoneKinds, orgMobileLabel } from "./placesList";
import { placesWord, two, upperFirst } from "./text";

export const workbookColumns: readonly XlsxColumn[] = [
  { header: "Название", width: 36, kind: "text" },
  { header: "Рейтинг", width: 10, kind: "decimal1" },
  { header: "Директор", width: 32, kind: "text" },
  { header: "Телефон", width: 22, kind: "text" },
  { header: "Тип номера", width: 26, kind: "text" },
  { header: "Почта", width: 30, kind: "text" },
  { header: "Повод для звонка", width: 44, kind: "text" },
];

export function workbookRow(place: PlaceRow): XlsxValue[] {
  const rating = typeof place.rating === "number" ? place.rating : place.rating == null ? NaN : Number(place.rating);
  const director = place.director;
  const named = trimmedOrNull(director?.fio) !== null;
  let phone: string | null = null;
  let kind: string | null = null;
  if (named && director) {
    phone = trimmedOrNull(director.phone);
    if (phone !== null) kind = directorPhoneKinds[directorKindOf(director)].title;
  }
  if (phone === null) {
    const ownMobile = trimmedOrNull(place.org_mobile);
    if (ownMobile !== null && trimmedOrNull(director?.phone) === null) {
      phone = ownMobile;
      kind = upperFirst(orgMobileLabel(place.org_mobile_source));
    }
  }
  return [
    place.title,
    Number.isFinite(rating) && rating > 0 ? rating : null,
    named ? (director?.fio ?? null) : null,
    phone,
    kind,
    named ? trimmedOrNull(director?.email) : null,
    trimmedOrNull(place.call_reason),
  ];
}

export function localWorkbookName(
  target: Pick<PlacesTarget, "business_type_label" | "city_name">,
  places: number,
  now: Date = new Date(),
): string {
  const day = `${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}`;
  return `Гео сбор — ${target.business_type_label} — ${target.city_name} — ${formatNumber(places)} ${placesWord(places)} — ${day}.xlsx`;
}
