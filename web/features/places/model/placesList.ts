// The places list: its tabs and filter, and the marks of a director's phone.

import type { PlaceDirector, PlaceRow, PlacesFilter } from "../../../lib/records";
import type { Tone } from "../../../lib/vocab";
import { lowRatingThreshold } from "./targets";
import { dot, hasOwn } from "./text";

export type PhoneTab = "all" | "found" | "org_mobile" | "missing" | "searching";
export type PhoneKind = "any" | "mobile" | "city";

export const phoneTabs: readonly { value: PhoneTab; label: string }[] = [
  { value: "all", label: "Все" },
  { value: "found", label: "С телефоном" },
  { value: "org_mobile", label: "Мобильный организации" },
  { value: "missing", label: "Не нашли" },
  { value: "searching", label: "Ещё ищем" },
];

export const phoneKinds: readonly { value: PhoneKind; label: string }[] = [
  { value: "any", label: "Любой" },
  { value: "mobile", label: "Мобильный" },
  { value: "city", label: "Городской" },
];

// The first page's count behind each tab and kind.
export const tabCountKey: Readonly<Record<PhoneTab, string>> = {
  all: "scope",
  found: "phone_found",
  org_mobile: "org_mobile",
  missing: "phone_missing",
  searching: "searching",
};

export const kindCountKey: Readonly<Record<Exclude<PhoneKind, "any">, string>> = {
  mobile: "phone_mobile",
  city: "phone_city",
};

export interface ListChoice {
  districtId: number | null;
  tab: PhoneTab;
  kind: PhoneKind;
  lowRating: boolean;
}

export function placesFilterOf(targetId: number, choice: ListChoice): PlacesFilter {
  return {
    target_id: targetId,
    district_id: choice.districtId,
    phone: choice.tab === "all" ? null : choice.tab,
    phone_kind: choice.tab === "found" && choice.kind !== "any" ? choice.kind : null,
    rating_below: choice.lowRating ? lowRatingThreshold : null,
  };
}

export type DirectorPhoneKind = "mobile" | "direct" | "general";

export interface PhoneKindMark {
  label: string;
  title: string;
  hint: string;
  tone: Tone;
  spoken: string;
  group?: "mobile" | "city";
}

export const directorPhoneKinds: Readonly<Record<DirectorPhoneKind, PhoneKindMark>> = {
  mobile: {
    label: "мобильный",
    title: "Мобильный директора",
    hint: "Мобильный номер рядом с ФИО директора — скорее всего, ответит сам директор.",
    tone: "success",
    spoken: "Мобильный номер директора",
    group: "mobile",
  },
  direct: {
    label: "прямой",
    title: "Городской, прямой",
    hint: "Городской номер рядом с ФИО директора, не совпадает с общим — кабинет или приёмная.",
    tone: "information",
    spoken: "Прямой городской номер директора",
    group: "city",
  },
  general: {
    label: "общий",
    title: "Городской, общий",
    hint: "Номер организации — как на картах или в шапке сайта, бывает 8-800. Ответит администратор — попросите директора.",
    tone: "faded",
    spoken: "Общий номер организации",
    group: "city",
  },
};

export const emailOnlyMark: PhoneKindMark = {
  label: "почта",
  title: "Только почта",
  hint: "Телефона директора нет — есть его почта.",
  tone: "warning",
  spoken: "Только почта директора",
};

export const directorLegend =
  "Значок перед ФИО — какой номер директора нашли: зелёный — мобильный, синий — прямой городской, серый — общий номер организации, почта — только почта. «Мобильный организации» — номер самой организации с карт, сайта или мессенджера, не директора: он стоит, когда номера директора нет.";

export const sharedPhoneHint = "Этот же номер стоит на карточке или сайте организации — может ответить администратор, попросите директора.";

export function directorKindOf(director: PlaceDirector): DirectorPhoneKind {
  return director.phone_kind === "mobile" || director.phone_kind === "direct" ? director.phone_kind : "general";
}

// The mark before a director's name: the phone's kind, or the e-mail when
// there is only an e-mail.
export function directorMark(director: PlaceDirector): PhoneKindMark {
  if (!director.phone?.trim() && director.email?.trim()) return emailOnlyMark;
  return directorPhoneKinds[directorKindOf(director)];
}

export function sharedPhone(director: PlaceDirector | null | undefined): boolean {
  if (!director?.phone?.trim() || !director.phone_shared) return false;
  return director.phone_kind === "mobile" || director.phone_kind === "direct";
}

export const orgMobileSources: Readonly<Record<string, string>> = {
  site: "с сайта",
  whatsapp: "WhatsApp",
  maps: "с карт",
  telegram: "Telegram",
  max: "MAX",
  viber: "Viber",
  llm: "из поиска",
};

export function orgMobileSourceLabel(source: string | null | undefined): string | null {
  return (source && hasOwn(orgMobileSources, source) ? orgMobileSources[source] : undefined) ?? null;
}

export function orgMobileLabel(source: string | null | undefined): string {
  const label = orgMobileSourceLabel(source);
  return label ? `мобильный организации${dot}${label}` : "мобильный организации";
}

export const isStagePending = (place: Pick<PlaceRow, "stages">) => place.stages.egrul === "pending" || place.stages.extract === "pending";

// How many of the loaded rows the list draws: a page's worth for every page
// asked for, so that an answer far longer than its page is still laid out a
// page at a time.
export function drawnRows(loaded: number, pagesLoaded: number, pagesShown: number, pageSize: number): number {
  return Math.min(loaded, pageSize * Math.max(pagesLoaded, pagesShown, 1));
}

// "Показать ещё": one page more is drawn; the server is asked for the next
// page only when every loaded row is already drawn.
export function showMore(
  loaded: number,
  pagesLoaded: number,
  pagesShown: number,
  pageSize: number,
): { pagesShown: number; fetch: boolean } {
  const drawn = drawnRows(loaded, pagesLoaded, pagesShown, pageSize);
  return { pagesShown: Math.max(pagesLoaded, pagesShown, 1) + 1, fetch: drawn >= loaded };
}
