import type { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { ApiError, tooLargeAnswerError } from "../../lib/apiError";
import type { PlaceEnrichment, PlaceEnrichmentMethod } from "../../lib/records";
import { failingWith, invalidatedBy, recordEndpointCalls, run, runState, settledFetch } from "../../lib/__tests__/queryHarness";
import { samplePlaceEnrichment } from "../../lib/__tests__/recordSamples";
import { createQueryClient } from "../../lib/queries/client";
import { queryKeys } from "../../lib/queries/keys";
import { enrichmentPollInterval, placeEnrichmentQuery, placesQuery, useCreateTarget, useEnrichPlace, usePlacesRobot } from "./queries";

const server = recordEndpointCalls();

describe("retries", () => {
  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number, number]>([
    ["place lookup state after 404", (c) => c.query(placeEnrichmentQuery(7)), "/places/7/enrichment", 404, 1],
    ["place lookup state after 503", (c) => c.query(placeEnrichmentQuery(7)), "/places/7/enrichment", 503, 3],
  ])("%s: %s tried %i times", async (_, fetchIt, path, status, tries) => {
    const failure = await settledFetch(server, fetchIt, failingWith(status));
    expect(failure).toBeInstanceOf(ApiError);
    expect(server.callsTo(path)).toBe(tries);
  });

  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number]>([
    ["place lookup state", (c) => c.query(placeEnrichmentQuery(7)), "/places/7/enrichment", 3],
  ])("a wrong-shaped answer of %s fails like any failure: %s tried %i times", async (_, fetchIt, path, tries) => {
    const failure = await settledFetch(server, fetchIt, () => ({ items: null }));
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ code: "bad_answer", message: "Сервер ответил непонятно — попробуйте ещё раз" });
    expect(server.callsTo(path)).toBe(tries);
  });

  it("an answer of the place lookup state too large to read is not asked again", async () => {
    const failure = await settledFetch(
      server,
      (c) => c.query(placeEnrichmentQuery(7)),
      () => {
        throw tooLargeAnswerError("GET /places/7/enrichment: a body over 33554432 bytes");
      },
    );
    expect(failure).toMatchObject({ badAnswer: true });
    expect(server.callsTo("/places/7/enrichment")).toBe(1);
  });
});

describe("mutations", () => {
  // Each runs once answered and once failed: the invalidations follow either way.
  it.each<[string, (client: QueryClient) => Promise<unknown>, string[]]>([
    ["start the places robot", (c) => run(c, () => usePlacesRobot(), true), runState],
    [
      "create a collection target",
      (c) => run(c, () => useCreateTarget(), { cityCode: "msk", businessTypeCode: "school", idempotencyKey: "k" }),
      runState,
    ],
  ])("%s invalidates what it changed", async (_, mutate, expected) => {
    for (const outcome of ["answered", "failed"]) {
      const invalidated = await invalidatedBy(server, mutate, outcome);
      expect(invalidated.sort(), outcome).toEqual([...expected].sort());
    }
  });

  it("puts the answer of a place lookup into the place's lookup state", async () => {
    const client = createQueryClient();
    const enrichment = samplePlaceEnrichment({ place_id: 7, methods: [] });
    server.answer = () => enrichment;
    await run(client, () => useEnrichPlace(7), "bothub");
    expect(client.getQueryData(queryKeys.placeEnrichment(7))).toEqual(enrichment);
    expect(server.calls[0]).toMatchObject({ method: "POST", path: "/places/7/enrich", options: { body: { method_code: "bothub" } } });
  });
});

describe("queries waiting for a parameter", () => {
  it("hold 0, a target-0 filter or the empty text in their keys and do not run", () => {
    expect(placeEnrichmentQuery(undefined)).toMatchObject({ queryKey: ["place-enrichment", 0], enabled: false });
    expect(placesQuery(null)).toMatchObject({ queryKey: ["places", { target_id: 0 }], enabled: false });
  });
});

describe("enrichmentPollInterval", () => {
  const now = Date.parse("2025-03-05T10:00:00Z");
  const method = (state: string, eta_at: string | null = null) => ({ state, eta_at }) as PlaceEnrichmentMethod;
  const enrichment = (...methods: PlaceEnrichmentMethod[]) => ({ methods }) as PlaceEnrichment;

  it.each<[string, PlaceEnrichment | undefined, number | null]>([
    ["no data", undefined, null],
    ["nothing moving", enrichment(method("found"), method("no_data")), null],
    ["running", enrichment(method("found"), method("running")), 3000],
    ["queued, answer far off", enrichment(method("queued", "2025-03-05T10:05:00.001Z")), 60000],
    ["queued, answer within 5 minutes", enrichment(method("queued", "2025-03-05T10:05:00Z")), 3000],
    ["queued without a time", enrichment(method("queued")), 3000],
    ["queued, due in 10 minutes", enrichment(method("queued", "2025-03-05T10:10:00Z")), 60000],
    ["queued, due in 4 minutes", enrichment(method("queued", "2025-03-05T10:04:00Z")), 3000],
    ["waiting for the head's INN", enrichment(method("waiting_head_inn")), 5000],
    ["the smallest wins", enrichment(method("queued", "2025-03-06T10:00:00Z"), method("waiting_head_inn")), 5000],
  ])("%s → %s", (_, data, interval) => {
    expect(enrichmentPollInterval(data, now)).toBe(interval);
  });
});
