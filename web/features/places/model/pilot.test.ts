// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PilotRun } from "../../../lib/records";
import { pilotRunsShown } from "./pilot";

describe("model comparison", () => {
  const run = (id: number, created: string, rows: number): PilotRun =>
    ({ id, created_at: created, state: "done", rows: Array.from({ length: rows }, () => ({})) }) as unknown as PilotRun;

  it("shows the newest run with rows and calls a newer one fresh", () => {
    const runs = [run(1, "2026-03-01", 3), run(2, "2026-03-05", 0), run(3, "2026-02-01", 2)];
    const { shown, fresh } = pilotRunsShown(runs);
    expect([shown?.id, fresh?.id]).toEqual([1, 2]);
    expect(pilotRunsShown([run(1, "2026-03-01", 3)]).fresh).toBeNull();
    expect(pilotRunsShown([])).toEqual({ shown: null, fresh: null });
  });
});
