// The places collection's endpoints: the robot, its targets, the places and
// their lookups, and the look-ups a new target chooses from.

import { apiPost, type QueryObject } from "../../lib/apiClient";
import { getAs, pathSegment, postAs, trimmedOrNull } from "../../lib/apiEndpoints";
import { HumanError } from "../../lib/apiError";
import type { MethodCode, PlaceRow, PlacesFilter, PlacesPage } from "../../lib/records";

export const getPlacesOverview = () => getAs("placesOverview", "/places/overview");

export const listPlacesTargets = () => getAs("placesTargets", "/places/targets");

export const createPlacesTarget = (cityCode: string, businessTypeCode: string, idempotencyKey: string, priority = 100) =>
  postAs("placesTarget", "/places/targets", { city_code: cityCode, business_type_code: businessTypeCode, priority }, { idempotencyKey });

export const pausePlacesTarget = (id: number) => apiPost<unknown>(`/places/targets/${pathSegment(id)}/pause`);

export const resumePlacesTarget = (id: number, reason = "Продолжить из приложения") =>
  apiPost<unknown>(`/places/targets/${pathSegment(id)}/resume`, { reason, confirmation: "RESUME" });

export const startPlacesRobot = () => postAs("robotState", "/places/robot/start");

export const stopPlacesRobot = () => postAs("robotState", "/places/robot/stop");

export const getPlacesSummary = (targetId: number) => getAs("placesSummary", "/places/summary", { target_id: targetId });

function placesQuery(filter: PlacesFilter): QueryObject {
  return {
    target_id: filter.target_id,
    district_id: filter.district_id,
    okrug: filter.okrug,
    subtype: filter.subtype,
    q: trimmedOrNull(filter.q),
    phone: filter.phone,
    phone_kind: filter.phone_kind,
    rating_below: filter.rating_below,
  };
}

export const listPlaces = (filter: PlacesFilter, cursor: string | null, signal?: AbortSignal, limit = 50) =>
  getAs("placesPage", "/places", { ...placesQuery(filter), cursor, limit }, undefined, signal);

export const placesPageSize = 200;
export const placesPageLimit = 250;
export const tooManyPlacesText = "Слишком много мест для одной выгрузки";

// Every place of the filter, page by page; more than the page limit allows
// fails with a sentence for the user. A page longer than asked for is taken
// whole, and a place that a later page brings again is kept once.
export async function fetchAllPlaces(filter: PlacesFilter, signal?: AbortSignal): Promise<PlaceRow[]> {
  const rows: PlaceRow[] = [];
  const seen = new Set<number>();
  let cursor: string | null = null;
  for (let page = 1; page <= placesPageLimit; page++) {
    const answer: PlacesPage = await listPlaces(filter, cursor, signal, placesPageSize);
    for (const row of answer.items) {
      if (seen.has(row.id)) continue;
      seen.add(row.id);
      rows.push(row);
    }
    cursor = answer.next_cursor ?? null;
    if (cursor === null) return rows;
  }
  throw new HumanError(tooManyPlacesText);
}

// Chosen places go by their ids alone; without ids the whole filter goes.
export function bothubHandoff(filter: PlacesFilter, placeIds: number[]) {
  const byIds = placeIds.length > 0;
  const member = <T>(value: T | null | undefined) => (byIds ? null : (value ?? null));
  return postAs("handoffResult", "/places/bothub-handoff", {
    target_id: filter.target_id,
    place_ids: placeIds,
    district_id: member(filter.district_id),
    okrug: member(filter.okrug),
    subtype: member(filter.subtype),
    q: member(trimmedOrNull(filter.q)),
    phone: member(filter.phone),
    phone_kind: member(filter.phone_kind),
    rating_below: member(filter.rating_below),
  });
}

export const getPlace = (id: number) => getAs("placeCard", `/places/${pathSegment(id)}`, { reveal_sensitive: true });

export const getPlaceEnrichment = (id: number) => getAs("placeEnrichment", `/places/${pathSegment(id)}/enrichment`);

export const enrichPlace = (id: number, methodCode: MethodCode) =>
  postAs("placeEnrichment", `/places/${pathSegment(id)}/enrich`, { method_code: methodCode });

export const getPlacesPilot = () => getAs("pilotRuns", "/places/pilot");

export const createPlacesExport = (targetId: number) => postAs("taskAccepted", "/places/exports", { target_id: targetId });

export const listCities = () => getAs("cities", "/lookups/cities");

export const listBusinessTypes = () => getAs("businessTypes", "/lookups/business-types");
