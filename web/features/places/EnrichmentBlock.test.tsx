import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { queryKeys } from "../../lib/queries/keys";
import type { PlaceEnrichment, PlaceEnrichmentMethod } from "../../lib/records";
import { samplePlaceEnrichmentMethod } from "../../lib/__tests__/recordSamples";
import { installFakeServer, removeFakeServer } from "../../frame/__tests__/fakes";
import { TooltipProvider } from "../../frame/kit/Tooltip";
import { EnrichmentBlock } from "./EnrichmentBlock";

const placeId = 7;

const method = (method_code: "bothub" | "telegram", state: string): PlaceEnrichmentMethod =>
  samplePlaceEnrichmentMethod({ method_code, available: state === "none", state, unit_cost: "1", currency: "credits" });

const enrichment = (bothub: string, telegram = "none"): PlaceEnrichment => ({
  place_id: placeId,
  inn: "7701234567",
  head: null,
  head_inn: "ready",
  egrul_wait_until: null,
  methods: [method("bothub", bothub), method("telegram", telegram)],
  contacts: [],
});

function mount(first: PlaceEnrichment = enrichment("running")) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false, staleTime: Infinity } } });
  client.setQueryData(queryKeys.placeEnrichment(placeId), first);
  const invalidate = vi.spyOn(client, "invalidateQueries");
  const view = render(
    <QueryClientProvider client={client}>
      <TooltipProvider>
        <EnrichmentBlock placeId={placeId} place={undefined} copy={() => {}} notify={() => {}} />
      </TooltipProvider>
    </QueryClientProvider>,
  );
  // The query layer tells its observers on a zero-length timer.
  const set = (data: PlaceEnrichment) =>
    act(() => {
      client.setQueryData(queryKeys.placeEnrichment(placeId), data);
      vi.advanceTimersByTime(0);
    });
  const rereads = () => invalidate.mock.calls.map(([filters]) => filters?.queryKey?.[0]);
  return { view, set, rereads };
}

beforeEach(() => {
  vi.useFakeTimers();
  installFakeServer({});
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeServer();
});

describe("EnrichmentBlock", () => {
  it("re-reads the card and every list when a lookup finishes, and again 35 s later", () => {
    const { set, rereads } = mount();
    expect(screen.getByText("BotHub ищет…")).toBeTruthy();
    expect(rereads()).toEqual([]);
    set(enrichment("found"));
    expect(rereads()).toEqual(["place", "places"]);
    act(() => void vi.advanceTimersByTime(34999));
    expect(rereads()).toHaveLength(2);
    act(() => void vi.advanceTimersByTime(1));
    expect(rereads()).toEqual(["place", "places", "place", "places"]);
  });

  it("does not re-read on a change without a final state, and drops the later re-read on closing", () => {
    const { view, set, rereads } = mount();
    set(enrichment("running", "queued"));
    expect(rereads()).toEqual([]);
    set(enrichment("no_data", "queued"));
    expect(rereads()).toHaveLength(2);
    view.unmount();
    act(() => void vi.advanceTimersByTime(60000));
    expect(rereads()).toHaveLength(2);
  });

  it("starts the later re-read afresh when the lookups change again", () => {
    const { set, rereads } = mount();
    set(enrichment("found"));
    act(() => void vi.advanceTimersByTime(20000));
    set(enrichment("found", "running"));
    expect(rereads()).toHaveLength(4);
    act(() => void vi.advanceTimersByTime(34999));
    expect(rereads()).toHaveLength(4);
    act(() => void vi.advanceTimersByTime(1));
    expect(rereads()).toHaveLength(6);
  });

  it("counts the answer time down by the second while a lookup waits in the queue", () => {
    vi.setSystemTime(new Date("2025-03-05T10:00:00"));
    const waiting = enrichment("none", "queued");
    const telegram = { ...waiting.methods[1], eta_at: new Date("2025-03-05T10:00:18").toISOString() } as PlaceEnrichmentMethod;
    const { view } = mount({ ...waiting, methods: [waiting.methods[0] as PlaceEnrichmentMethod, telegram] });
    const text = () => view.container.querySelector("[data-state=queued] [data-slot=enrich-state]")?.textContent;
    expect(text()).toBe("В очереди Духлес · ответ за ~18 с");
    act(() => void vi.advanceTimersByTime(5000));
    expect(text()).toBe("В очереди Духлес · ответ за ~13 с");
    act(() => void vi.advanceTimersByTime(10000));
    expect(text()).toBe("В очереди Духлес · ответ за ~5 с");
  });
});
