import { act, fireEvent } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { createQueryClient } from "../../../lib/queries/client";
import { queryKeys } from "../../../lib/queries/keys";
import type { Overview } from "../../../lib/records";
import { CoverageCard } from "../CoverageCard";

// Each count reaches its end at once; the test reads what it was asked for.
const counts = vi.hoisted(() => [] as { from: number; to: number; duration: number }[]);
vi.mock("motion/react", async (original) => ({
  ...(await original<typeof import("motion/react")>()),
  animate: (from: number, to: number, options: { duration: number; onUpdate: (n: number) => void }) => {
    counts.push({ from, to, duration: options.duration });
    options.onUpdate(to);
    return { stop() {} };
  },
}));

const overview = (coverage: Partial<Overview["coverage"]>) =>
  ({ coverage: { companies: 200, states: {}, with_mobile: 84, with_email: 30, checked: 120, ...coverage } }) as unknown as Overview;

afterEach(() => {
  removeFakeServer();
  counts.length = 0;
});

describe("CoverageCard's figure", () => {
  it("counts up over 1250 ms when its first data arrives after the card appeared, then over 300 ms", async () => {
    // The overview never answers on its own: the test hands it over.
    installFakeServer({});
    const client = createQueryClient();
    const view = renderFrame(<CoverageCard />, client);
    expect(counts).toEqual([]);

    act(() => {
      client.setQueryData(queryKeys.overview(), overview({}));
    });
    await view.findByText("42%");
    expect(counts).toEqual([{ from: 0, to: 42, duration: 1.25 }]);

    fireEvent.click(view.getByRole("button", { name: "Почта" }));
    await view.findByText("15%");
    act(() => {
      client.setQueryData(queryKeys.overview(), overview({ with_email: 32 }));
    });
    await view.findByText("16%");
    expect(counts.slice(1)).toEqual([
      { from: 42, to: 15, duration: 0.3 },
      { from: 15, to: 16, duration: 0.3 },
    ]);
  });

  it("with no companies counts nothing, and the first figure later still takes 1250 ms", async () => {
    installFakeServer({});
    const client = createQueryClient();
    const view = renderFrame(<CoverageCard />, client);
    act(() => {
      client.setQueryData(queryKeys.overview(), overview({ companies: 0 }));
    });
    await view.findByText("Пока нечего считать");
    act(() => {
      client.setQueryData(queryKeys.overview(), overview({}));
    });
    await view.findByText("42%");
    expect(counts).toEqual([{ from: 0, to: 42, duration: 1.25 }]);
  });
});
