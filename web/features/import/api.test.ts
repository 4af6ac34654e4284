import { describe, expect, it } from "vitest";
import { recordEndpointCalls, send, sent, type Sent } from "../../lib/__tests__/endpointRecorder";
import * as api from "./api";

const recorder = recordEndpointCalls();

describe("import endpoints", () => {
  it.each<[string, () => Promise<unknown>, Sent]>([
    [
      "import dry run",
      () => api.dryRunImport({ source_code: "file", staging_object_id: "s1", file_name: "a.xlsx", file_hash: "h" }),
      {
        method: "POST",
        path: "/imports/dry-run",
        body: { source_code: "file", staging_object_id: "s1", file_name: "a.xlsx", file_hash: "h" },
        timeoutMs: 60000,
      },
    ],
    [
      "import apply",
      () => api.applyImport(900, "f".repeat(64)),
      {
        method: "POST",
        path: "/imports/apply",
        body: { preview_run_id: 900, decision_fingerprint: "f".repeat(64), confirmation: "APPLY" },
        timeoutMs: 60000,
      },
    ],
  ])("%s", async (_, call, expected) => {
    await send(call);
    expect(recorder.calls).toHaveLength(1);
    expect(sent(recorder.calls[0])).toEqual({ ...expected, timeoutMs: expected.timeoutMs });
  });
});
