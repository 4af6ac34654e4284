import { describe, expect, it } from "vitest";
import { recordEndpointCalls, send, sent, type Sent } from "../../lib/__tests__/endpointRecorder";
import * as api from "./api";

const recorder = recordEndpointCalls();

describe("launch endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    [
      "launch preview",
      () => api.previewCampaign(9001, "telegram"),
      {
        method: "POST",
        path: "/campaigns/preview",
        body: { dataset_id: 9001, method_code: "telegram", skip_found_elsewhere: true },
        timeoutMs: 90000,
      },
    ],
    [
      "launch draft",
      () => api.createCampaign("База · Духлес", 9001, "bothub"),
      {
        method: "POST",
        path: "/campaigns",
        body: { name: "База · Духлес", dataset_id: 9001, method_code: "bothub", skip_found_elsewhere: true },
        timeoutMs: 90000,
      },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });
});
