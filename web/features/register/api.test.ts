import { describe, expect, it } from "vitest";
import { recordEndpointCalls, send, sent, type Sent } from "../../lib/__tests__/endpointRecorder";
import * as api from "./api";

const recorder = recordEndpointCalls();

describe("endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    [
      "register page: blank search and no OKVED mode without codes",
      () => api.getRegistryPage({ q: "  ", okved: [], okved_mode: "any", region: ["77", "50"], has_mobile: true }, null),
      {
        method: "GET",
        path: "/registry",
        query: [
          ["region", "77"],
          ["region", "50"],
          ["has_mobile", "true"],
          ["limit", "100"],
          ["include_total", "false"],
        ],
        timeoutMs: 30000,
      },
    ],
    [
      "register page in the server's field order",
      () =>
        api.getRegistryPage(
          { dataset_id: 9, enrichment_state: ["found"], okved: ["62.01"], q: " Ромашка ", entity_type: ["legal_entity"] },
          "c2",
        ),
      {
        method: "GET",
        path: "/registry",
        query: [
          ["q", "Ромашка"],
          ["entity_type", "legal_entity"],
          ["okved", "62.01"],
          ["okved_mode", "main"],
          ["enrichment_state", "found"],
          ["dataset_id", "9"],
          ["limit", "100"],
          ["cursor", "c2"],
          ["include_total", "false"],
        ],
        timeoutMs: 30000,
      },
    ],
    [
      "register summary",
      () => api.getRegistrySummary({ okved: ["01"], okved_mode: "any" }),
      {
        method: "GET",
        path: "/registry/summary",
        query: [
          ["okved", "01"],
          ["okved_mode", "any"],
        ],
        timeoutMs: 45000,
      },
    ],
    [
      "company card",
      () => api.getOrganization(5),
      { method: "GET", path: "/organizations/5", query: [["reveal_sensitive", "true"]], timeoutMs: 20000 },
    ],
    [
      "rusprofile",
      () => api.requestRusprofileDetail(5),
      { method: "POST", path: "/organizations/5/rusprofile-detail", body: {}, timeoutMs: 30000 },
    ],
    [
      "OKVED look-up",
      () => api.lookupOkved(" ", "62"),
      {
        method: "GET",
        path: "/lookups/okved",
        query: [
          ["parent", "62"],
          ["limit", "300"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "region look-up",
      () => api.lookupRegions(" мос "),
      {
        method: "GET",
        path: "/lookups/regions",
        query: [
          ["q", "мос"],
          ["limit", "300"],
        ],
        timeoutMs: 20000,
      },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });

  it("passes the caller's cancellation signal to the cancellable calls", async () => {
    const signal = new AbortController().signal;
    await send(() => api.getRegistryPage({}, null, signal));
    await send(() => api.getRegistrySummary({}, signal));
    expect(recorder.calls.map((call) => call.options.signal)).toEqual([signal, signal]);
  });
});
