import { describe, expect, it } from "vitest";
import { recordEndpointCalls, send, sent, type Sent } from "../../lib/__tests__/endpointRecorder";
import * as api from "./api";

const recorder = recordEndpointCalls();

describe("access-key endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    [
      "create a key",
      () => api.createAccessKey("Склад"),
      { method: "POST", path: "/access-keys", body: { name: "Склад" }, timeoutMs: 30000 },
    ],
    ["revoke a key", () => api.revokeAccessKey(12), { method: "POST", path: "/access-keys/12/revoke", timeoutMs: 30000 }],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });
});
