import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { sampleTelegramLive } from "../../../lib/__tests__/recordSamples";
import type { TelegramLive } from "../../../lib/records";
import { TooltipProvider } from "../../../frame/kit/TooltipProvider";
import { BotLimitsCard } from "../BotLimitsCard";
import { usePageClock } from "../methodModel";
import { dukhlessPhase } from "../methodRules";

// The player's line and the limits card, each as the page draws it from the page clock.
function PlayerAndLimits({ live }: { live: TelegramLive }) {
  const now = usePageClock();
  return (
    <TooltipProvider>
      <p data-testid="player">{dukhlessPhase(live, now).hint}</p>
      <BotLimitsCard live={live} stale={false} now={now} />
    </TooltipProvider>
  );
}

const limitsLine = () => document.querySelector("[data-slot=next-request]")?.textContent;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the page clock", () => {
  it("turns the day at midnight for both the player and the limits card, not a period later", () => {
    // Local time: the limit reached late in the evening, sending again at the next midnight.
    vi.setSystemTime(new Date(2026, 2, 10, 23, 59, 50));
    const live = sampleTelegramLive({ phase: "waiting_limit", next_send_at: new Date(2026, 2, 11, 0, 0, 0).toISOString() });
    render(<PlayerAndLimits live={live} />);
    expect(screen.getByTestId("player").textContent).toBe("Продолжит завтра в 00:00");
    expect(limitsLine()).toBe("Продолжит завтра в 00:00");

    act(() => {
      vi.advanceTimersByTime(10_000);
    });
    expect(screen.getByTestId("player").textContent).toBe("Продолжит в 00:00");
    expect(limitsLine()).toBe("Продолжит в 00:00");

    // Still one reading, 45 s into the day and after a whole period.
    act(() => {
      vi.advanceTimersByTime(35_000);
    });
    expect(screen.getByTestId("player").textContent).toBe("Продолжит в 00:00");
    expect(limitsLine()).toBe("Продолжит в 00:00");
  });

  it("ticks every second for a running bot's countdown", () => {
    vi.setSystemTime(new Date(2026, 2, 10, 12, 0, 0));
    const live = sampleTelegramLive({ phase: "running", next_send_at: new Date(2026, 2, 10, 12, 1, 15).toISOString() });
    render(<PlayerAndLimits live={live} />);
    expect(limitsLine()).toContain("1:15");
    act(() => {
      vi.advanceTimersByTime(5000);
    });
    expect(limitsLine()).toContain("1:10");
  });
});
