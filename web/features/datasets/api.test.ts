import { describe, expect, it } from "vitest";
import { recordEndpointCalls, send, sent, type Sent } from "../../lib/__tests__/endpointRecorder";
import * as api from "./api";

const recorder = recordEndpointCalls();

describe("endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    [
      "dataset build",
      () => api.createDatasetFromFilter("Запуск · 5 марта", { organization_ids: [3, 1] }, "arkvel-ids-2-abc-20250305"),
      {
        method: "POST",
        path: "/datasets/from-filter",
        body: { name: "Запуск · 5 марта", description: null, filter: { organization_ids: [3, 1] } },
        idempotencyKey: "arkvel-ids-2-abc-20250305",
        timeoutMs: 60000,
      },
    ],
    [
      "datasets",
      () => api.listDatasets("n1"),
      {
        method: "GET",
        path: "/datasets",
        query: [
          ["cursor", "n1"],
          ["limit", "50"],
        ],
        timeoutMs: 20000,
      },
    ],
    [
      "export",
      () => api.createExport("csv", null),
      { method: "POST", path: "/exports", body: { format: "csv", dataset_id: null }, timeoutMs: 30000 },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });
});

describe("compactFilter", () => {
  it.each<[string, Parameters<typeof api.compactFilter>[0], ReturnType<typeof api.compactFilter>]>([
    [
      "drops empty members and adds the main OKVED mode",
      { region: [], legal_form: null, okved: ["62.01"], q: "" },
      { okved: ["62.01"], okved_mode: "main" },
    ],
    ["keeps a given mode", { okved: ["62"], okved_mode: "any" }, { okved: ["62"], okved_mode: "any" }],
    ["keeps falsy values that are not empty", { has_mobile: false, employees_min: 0 }, { has_mobile: false, employees_min: 0 }],
    ["a company list passes", { organization_ids: [1, 2] }, { organization_ids: [1, 2] }],
    ["nothing", {}, {}],
  ])("%s", (_, filter, compact) => {
    expect(api.compactFilter(filter)).toEqual(compact);
  });
});
