import { InfiniteQueryObserver, QueryObserver } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import { hang, recordEndpointCalls } from "../../lib/__tests__/endpointRecorder";
import { sampleOrganization, sampleRegistrySummary } from "../../lib/__tests__/recordSamples";
import { createQueryClient } from "../../lib/queries/client";
import { registryQuery, registrySummaryQuery } from "./queries";

const server = recordEndpointCalls();

describe("keep-previous", () => {
  it("keeps the summary of the previous filter while the new one loads, but not the register rows", async () => {
    const client = createQueryClient();
    const oldSummary = sampleRegistrySummary({ total: 5 });
    server.answer = (call) =>
      call.options.query?.q === "new"
        ? hang
        : call.path === "/registry"
          ? { items: [sampleOrganization({ id: 1 })], next_cursor: null }
          : oldSummary;

    const summary = new QueryObserver(client, registrySummaryQuery({ q: "old" }));
    const rows = new InfiniteQueryObserver(client, registryQuery({ q: "old" }));
    const stops = [summary.subscribe(() => {}), rows.subscribe(() => {})];
    await vi.waitFor(() => expect(summary.getCurrentResult().data).toEqual(oldSummary));
    await vi.waitFor(() => expect(rows.getCurrentResult().data?.pages).toHaveLength(1));

    summary.setOptions(registrySummaryQuery({ q: "new" }));
    rows.setOptions(registryQuery({ q: "new" }));
    expect(summary.getCurrentResult()).toMatchObject({ data: { total: 5 }, isPlaceholderData: true });
    expect(rows.getCurrentResult().data).toBeUndefined();
    stops.forEach((stop) => stop());
  });
});
