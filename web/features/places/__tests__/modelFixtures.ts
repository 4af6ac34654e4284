import type { PlaceRow, PlacesOverview } from "../../../lib/records";

// Local wall-clock moments, so the cases hold in any time zone.
export const at = (day: number, hour: number, minute = 0) => new Date(2026, 2, day, hour, minute);
export const now = at(5, 12);
export const iso = (date: Date) => date.toISOString();

// A place row with only what the rules read.
export const place = (id: number, over: Partial<PlaceRow> = {}): PlaceRow =>
  ({
    id,
    title: `Место ${id}`,
    rating: null,
    director: null,
    org_mobile: null,
    org_mobile_source: null,
    call_reason: null,
    org_phone: null,
    phones: [],
    ...over,
  }) as PlaceRow;

export const source = (over: Partial<PlacesOverview["resources"][number]>) => ({
  code: "yandex",
  label: "",
  state: "ok",
  reason: null,
  paused_until: null,
  requests_today: 0,
  ...over,
});
