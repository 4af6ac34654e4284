import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TelegramLogEntry } from "../../../lib/records";
import { logPageSize, startBotLogReader } from "../botLogReader";

const entry = (id: number): TelegramLogEntry => ({
  id,
  severity: "info",
  category: "telegram",
  title: "",
  message: "",
  payload: null,
  created_at: "2026-03-01T00:00:00Z",
});
const range = (from: number, count: number) => Array.from({ length: count }, (_, i) => entry(from + i));

type Publish = (entries: TelegramLogEntry[]) => void;

// The ids of what the reader published with its call at `index` (negative from the end).
function publishedIds(publish: { mock: { calls: Parameters<Publish>[] } }, index: number): number[] {
  const call = publish.mock.calls.at(index);
  if (!call) throw new Error(`nothing was published at ${index}`);
  return call[0].map((e) => e.id);
}

describe("bot log reader", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("pages forward by id, keeps the last 100 and publishes once per pass", async () => {
    const asked: number[] = [];
    const log = range(1, 450);
    const fetchPage = vi.fn(async (afterId: number, limit: number) => {
      asked.push(afterId);
      expect(limit).toBe(logPageSize);
      return log.filter((e) => e.id > afterId).slice(0, limit);
    });
    const publish = vi.fn<Publish>();
    const stop = startBotLogReader({ fetchPage, publish, isVisible: () => true });
    await vi.advanceTimersByTimeAsync(0);
    expect(asked).toEqual([0, 200, 400]);
    expect(publish).toHaveBeenCalledTimes(1);
    expect(publishedIds(publish, 0)).toEqual(range(351, 100).map((e) => e.id));

    log.push(entry(451));
    await vi.advanceTimersByTimeAsync(10000);
    expect(asked.slice(3)).toEqual([450]);
    expect(publishedIds(publish, 1).at(-1)).toBe(451);
    stop();
  });

  it("stops after 50 pages of a pass", async () => {
    let calls = 0;
    const fetchPage = async (afterId: number) => {
      calls++;
      return range(afterId + 1, logPageSize);
    };
    const stop = startBotLogReader({ fetchPage, publish: () => {}, isVisible: () => true });
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toBe(50);
    stop();
  });

  it("never overlaps, skips hidden ticks, ignores failures and stops when left", async () => {
    let visible = true;
    let release: (value: TelegramLogEntry[]) => void = () => {};
    const fetchPage = vi
      .fn<(afterId: number, limit: number) => Promise<TelegramLogEntry[]>>()
      .mockImplementationOnce(() => new Promise((resolve) => (release = resolve)))
      .mockRejectedValueOnce(new Error("offline"))
      .mockResolvedValue([entry(7)]);
    const publish = vi.fn<Publish>();
    const stop = startBotLogReader({ fetchPage, publish, isVisible: () => visible });
    await vi.advanceTimersByTimeAsync(25000);
    expect(fetchPage).toHaveBeenCalledTimes(1);
    release([entry(1)]);
    await vi.advanceTimersByTimeAsync(5000);
    expect(fetchPage).toHaveBeenCalledTimes(2);
    expect(publish).toHaveBeenCalledTimes(2);
    visible = false;
    await vi.advanceTimersByTimeAsync(20000);
    expect(fetchPage).toHaveBeenCalledTimes(2);
    visible = true;
    await vi.advanceTimersByTimeAsync(10000);
    expect(fetchPage).toHaveBeenLastCalledWith(1, logPageSize);
    expect(publishedIds(publish, -1)).toEqual([1, 7]);
    stop();
    await vi.advanceTimersByTimeAsync(30000);
    expect(fetchPage).toHaveBeenCalledTimes(3);
  });
});
