import { beforeEach, describe, expect, it } from "vitest";
import { encodeQuery } from "../../lib/apiClient";
import { HumanError, errorText } from "../../lib/apiError";
import { recordEndpointCalls, send, sent, type Sent } from "../../lib/__tests__/endpointRecorder";
import { samplePlaceRow } from "../../lib/__tests__/recordSamples";
import * as api from "./api";

const recorder = recordEndpointCalls();

describe("endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    [
      "collection target",
      () => api.createPlacesTarget("msk", "school", "arkvel-places-msk-school-20250305"),
      {
        method: "POST",
        path: "/places/targets",
        body: { city_code: "msk", business_type_code: "school", priority: 100 },
        idempotencyKey: "arkvel-places-msk-school-20250305",
        timeoutMs: 30000,
      },
    ],
    [
      "resume a target",
      () => api.resumePlacesTarget(101),
      {
        method: "POST",
        path: "/places/targets/101/resume",
        body: { reason: "Продолжить из приложения", confirmation: "RESUME" },
        timeoutMs: 30000,
      },
    ],
    [
      "places page",
      () => api.listPlaces({ target_id: 1, q: "  ", rating_below: 4.5, phone: "missing" }, null),
      {
        method: "GET",
        path: "/places",
        query: [
          ["target_id", "1"],
          ["phone", "missing"],
          ["rating_below", "4.5"],
          ["limit", "50"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "place lookup",
      () => api.enrichPlace(10001, "bothub"),
      { method: "POST", path: "/places/10001/enrich", body: { method_code: "bothub" }, timeoutMs: 30000 },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });

  it("passes the caller's cancellation signal to the places page", async () => {
    const signal = new AbortController().signal;
    await send(() => api.listPlaces({ target_id: 1 }, null, signal));
    expect(recorder.calls.map((call) => call.options.signal)).toEqual([signal]);
  });
});

describe("bothubHandoff", () => {
  const filter = { target_id: 7, district_id: 3, okrug: "ЦАО", q: " школа ", phone: "missing", rating_below: 4.5 };

  beforeEach(() => {
    recorder.answer = () => ({
      organization_ids: [],
      places: 0,
      ready: 0,
      waiting_head_inn: 0,
      without_inn: 0,
      without_head_inn: 0,
      closed: 0,
    });
  });

  it("sends chosen ids with every filter member null", async () => {
    await api.bothubHandoff(filter, [11, 12]);
    expect(recorder.calls[0]?.options.body).toEqual({
      target_id: 7,
      place_ids: [11, 12],
      district_id: null,
      okrug: null,
      subtype: null,
      q: null,
      phone: null,
      phone_kind: null,
      rating_below: null,
    });
  });

  it("sends the filter with an empty id list", async () => {
    await api.bothubHandoff(filter, []);
    expect(recorder.calls[0]?.options.body).toEqual({
      target_id: 7,
      place_ids: [],
      district_id: 3,
      okrug: "ЦАО",
      subtype: null,
      q: "школа",
      phone: "missing",
      phone_kind: null,
      rating_below: 4.5,
    });
  });
});

describe("fetchAllPlaces", () => {
  const row = (id: number) => samplePlaceRow({ id });

  it("follows the cursor in pages of 200 and stops at a null or absent cursor", async () => {
    const pages = [
      { items: [row(1), row(2)], next_cursor: "p2" },
      { items: [row(3)], next_cursor: null },
    ];
    recorder.answer = () => pages.shift();
    await expect(api.fetchAllPlaces({ target_id: 1, okrug: "ЦАО" })).resolves.toEqual([row(1), row(2), row(3)]);
    expect(recorder.calls.map((call) => encodeQuery(call.options.query))).toEqual([
      [
        ["target_id", "1"],
        ["okrug", "ЦАО"],
        ["limit", "200"],
      ],
      [
        ["target_id", "1"],
        ["okrug", "ЦАО"],
        ["cursor", "p2"],
        ["limit", "200"],
      ],
    ]);

    recorder.calls = [];
    recorder.answer = () => ({ items: [row(9)] });
    await expect(api.fetchAllPlaces({ target_id: 1 })).resolves.toEqual([row(9)]);
    expect(recorder.calls).toHaveLength(1);
  });

  it("gives up with the user's sentence when the 250th page still goes on", async () => {
    let page = 0;
    recorder.answer = () => ({ items: [row(++page)], next_cursor: `c${page}` });
    const failure = await api.fetchAllPlaces({ target_id: 1 }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(HumanError);
    expect(errorText(failure)).toBe("Слишком много мест для одной выгрузки");
    expect(recorder.calls).toHaveLength(250);
  });

  it("answers the rows when the 250th page is the last", async () => {
    let page = 0;
    recorder.answer = () => ({ items: [row(++page)], next_cursor: page < 250 ? `c${page}` : null });
    await expect(api.fetchAllPlaces({ target_id: 1 })).resolves.toHaveLength(250);
  });
});
