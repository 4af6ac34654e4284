import { QueryObserver, type QueryClient } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/apiError";
import { failingWith, hang, invalidatedBy, recordEndpointCalls, run, settledFetch } from "../../lib/__tests__/queryHarness";
import { sampleCallerDetail } from "../../lib/__tests__/recordSamples";
import { createQueryClient } from "../../lib/queries/client";
import { queryKeys } from "../../lib/queries/keys";
import {
  staffArchiveQuery,
  staffCallerQuery,
  staffTouchesQuery,
  staffSearchQuery,
  staffPreviewQuery,
  useAddAdmin,
  useBlockCaller,
  useCreatePacks,
  useResolveAlert,
  useTransferPack,
} from "./queries";

const server = recordEndpointCalls();

describe("retries", () => {
  it.each<[string, (client: QueryClient) => Promise<unknown>, string, number, number]>([
    ["staff search after 409", (c) => c.query(staffSearchQuery("+79123456789")), "/staff/search", 409, 1],
    ["staff search offline", (c) => c.query(staffSearchQuery("+79123456789")), "/staff/search", 0, 2],
  ])("%s: %s tried %i times", async (_, fetchIt, path, status, tries) => {
    const failure = await settledFetch(server, fetchIt, failingWith(status));
    expect(failure).toBeInstanceOf(ApiError);
    expect(server.callsTo(path)).toBe(tries);
  });
});

const staffData = [
  "staff-overview",
  "staff-callers",
  "staff-caller,10,today",
  "staff-caller,11,7d",
  "staff-packs,[object Object]",
  "staff-alerts,[object Object]",
  "staff-admins",
  "staff-archive,[object Object]",
  "staff-touches,10,all",
];

describe("mutations", () => {
  // Each runs once answered and once failed: the invalidations follow either way.
  it.each<[string, (client: QueryClient) => Promise<unknown>, string[]]>([
    ["block a caller", (c) => run(c, () => useBlockCaller(), { id: 10 }), staffData],
    ["transfer a pack", (c) => run(c, () => useTransferPack(), { id: 100, callerId: null }), staffData],
    [
      "create packs",
      (c) =>
        run(c, () => useCreatePacks(), {
          request: { source: { kind: "dataset", dataset_id: 1 }, caller_ids: [], name: "n", reason: "r" },
          idempotencyKey: "arkvel-staff-x",
        }),
      staffData,
    ],
    ["resolve an alert", (c) => run(c, () => useResolveAlert(), { id: 600, action: "ok" as const }), staffData],
    ["add a bot admin", (c) => run(c, () => useAddAdmin(), "@boss"), staffData],
  ])("%s invalidates what it changed", async (_, mutate, expected) => {
    for (const outcome of ["answered", "failed"]) {
      const invalidated = await invalidatedBy(server, mutate, outcome);
      expect(invalidated.sort(), outcome).toEqual([...expected].sort());
    }
  });
});

describe("queries waiting for a parameter", () => {
  it("hold 0 or the empty text in their keys and do not run", () => {
    expect(staffCallerQuery(null, "today")).toMatchObject({ queryKey: ["staff-caller", 0, "today"], enabled: false });
    expect(staffSearchQuery("")).toMatchObject({ queryKey: ["staff-search", ""], enabled: false });
    expect(staffPreviewQuery(null)).toMatchObject({ queryKey: ["staff-pack-preview", 0], enabled: false });
  });
});

describe("keep-previous", () => {
  it("keeps a caller's numbers for another period, never for another caller", async () => {
    const client = createQueryClient();
    const detail = sampleCallerDetail(10);
    server.answer = (call) => (call.options.query?.period === "today" ? detail : hang);
    const observer = new QueryObserver(client, staffCallerQuery(10, "today"));
    const stop = observer.subscribe(() => {});
    await vi.waitFor(() => expect(observer.getCurrentResult().data).toEqual(detail));

    observer.setOptions(staffCallerQuery(10, "7d"));
    expect(observer.getCurrentResult()).toMatchObject({ data: { caller: { id: 10 } }, isPlaceholderData: true });
    observer.setOptions(staffCallerQuery(11, "7d"));
    expect(observer.getCurrentResult().data).toBeUndefined();
    stop();
  });
});

describe("cancellation", () => {
  it("hands the cache's signal to the cancellable calls", async () => {
    const client = createQueryClient();
    server.answer = () => hang;
    void client.query(staffSearchQuery("+79123456789")).catch(() => {});
    await vi.waitFor(() => expect(server.calls).toHaveLength(1));
    const signal = server.calls[0]?.options.signal;
    expect(signal?.aborted).toBe(false);
    await client.cancelQueries({ queryKey: queryKeys.staffSearch("+79123456789") });
    expect(signal?.aborted).toBe(true);
  });
});

describe("paged staff lists", () => {
  // Pages as "id:copy" rows; a row a later page repeats stays where it first came, as its later copy says.
  const pagesOf = (id: string, ...pages: string[]) => ({
    pages: pages.map((text, k) => ({
      items: text.split(" ").map((cell) => ({ [id]: Number(cell.split(":")[0]), copy: cell.split(":")[1] })),
      next_cursor: k < pages.length - 1 ? `p${k + 2}` : null,
    })),
    pageParams: pages.map((_, k) => (k === 0 ? null : `p${k + 1}`)),
  });
  type Shown = { pages: { items: object[] }[] };
  const shown = (data: Shown, id: string) =>
    data.pages.map((page) =>
      page.items.map((row) => `${String((row as Record<string, unknown>)[id])}:${String((row as { copy: unknown }).copy)}`).join(" "),
    );

  it.each<[string, string, (data: never) => Shown | undefined]>([
    ["a caller's touches", "id", (data) => staffTouchesQuery(10, "all").select?.(data)],
    ["the archive", "lead_id", (data) => staffArchiveQuery({}).select?.(data)],
  ])("%s draw each row once across pages", (_, id, select) => {
    const drawn = select(pagesOf(id, "1:a 2:a 3:a", "3:b 4:a") as never);
    expect(drawn && shown(drawn, id)).toEqual(["1:a 2:a 3:b", "4:a"]);
  });
});
