import { describe, expect, it } from "vitest";
import { recordEndpointCalls, send, sent, type Sent } from "../../lib/__tests__/endpointRecorder";
import * as api from "./api";

const recorder = recordEndpointCalls();

describe("staff endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    ["caller", () => api.getCaller(10, "7d"), { method: "GET", path: "/staff/callers/10", query: [["period", "7d"]], timeoutMs: 20000 }],
    [
      "caller update sends only the changes",
      () => api.updateCaller(10, { max_touches: 25 }),
      { method: "POST", path: "/staff/callers/10/update", body: { name: null, max_touches: 25 }, timeoutMs: 30000 },
    ],
    [
      "pause a caller without a reason",
      () => api.pauseCaller(10),
      { method: "POST", path: "/staff/callers/10/pause", body: {}, timeoutMs: 30000 },
    ],
    [
      "pause a caller with a reason",
      () => api.pauseCaller(10, "Обед"),
      { method: "POST", path: "/staff/callers/10/pause", body: { reason: "Обед" }, timeoutMs: 30000 },
    ],
    [
      "block",
      () => api.blockCaller(10),
      { method: "POST", path: "/staff/callers/10/block", body: { confirmation: "BLOCK" }, timeoutMs: 30000 },
    ],
    [
      "block with a reason",
      () => api.blockCaller(10, "Спам"),
      { method: "POST", path: "/staff/callers/10/block", body: { confirmation: "BLOCK", reason: "Спам" }, timeoutMs: 30000 },
    ],
    [
      "touches",
      () => api.listCallerTouches(10, "talk"),
      { method: "GET", path: "/staff/callers/10/touches", query: [["kind", "talk"]], timeoutMs: 20000 },
    ],
    [
      "pack preview",
      () => api.previewPacks({ source: { kind: "dataset", dataset_id: 3 }, caller_ids: [1, 2] }),
      {
        method: "POST",
        path: "/staff/packs/preview",
        body: { source: { kind: "dataset", dataset_id: 3 }, caller_ids: [1, 2] },
        timeoutMs: 45000,
      },
    ],
    [
      "packs",
      () =>
        api.createPacks(
          { source: { kind: "archive", lead_ids: [5] }, caller_ids: [], name: "Возврат", reason: "Повтор" },
          "arkvel-staff-x-y",
        ),
      {
        method: "POST",
        path: "/staff/packs",
        body: { source: { kind: "archive", lead_ids: [5] }, caller_ids: [], name: "Возврат", reason: "Повтор" },
        idempotencyKey: "arkvel-staff-x-y",
        timeoutMs: 60000,
      },
    ],
    [
      "packs of the pool",
      () => api.listPacks({ pool: true }),
      { method: "GET", path: "/staff/packs", query: [["pool", "true"]], timeoutMs: 20000 },
    ],
    [
      "packs without the pool flag",
      () => api.listPacks({ pool: false, caller_id: 4 }),
      { method: "GET", path: "/staff/packs", query: [["caller_id", "4"]], timeoutMs: 20000 },
    ],
    [
      "to the pool",
      () => api.transferPack(100, null),
      { method: "POST", path: "/staff/packs/100/transfer", body: { caller_id: null }, timeoutMs: 30000 },
    ],
    [
      "archive due",
      () => api.getArchive({ due: true }),
      { method: "GET", path: "/staff/archive", query: [["due", "true"]], timeoutMs: 20000 },
    ],
    ["archive all", () => api.getArchive({ due: false }), { method: "GET", path: "/staff/archive", timeoutMs: 20000 }],
    [
      "admin with an encoded name",
      () => api.disableAdmin("ivan petrov!"),
      { method: "POST", path: "/staff/admins/ivan%20petrov%21/disable", timeoutMs: 30000 },
    ],
    [
      "phone search",
      () => api.searchStaff("+79123456789"),
      { method: "GET", path: "/staff/search", query: [["phone", "+79123456789"]], timeoutMs: 20000 },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });

  it("passes the caller's cancellation signal to the cancellable calls", async () => {
    const signal = new AbortController().signal;
    await send(() => api.previewPacks({ source: { kind: "dataset", dataset_id: 1 }, caller_ids: [] }, signal));
    await send(() => api.searchStaff("+7", signal));
    expect(recorder.calls.map((call) => call.options.signal)).toEqual([signal, signal]);
  });
});
