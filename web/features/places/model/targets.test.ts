// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PlacesTarget } from "../../../lib/records";
import { at, now, iso } from "../__tests__/modelFixtures";
import { collectProgress, funnelBuckets, targetStatus } from "./targets";

const target = (over: Partial<PlacesTarget> = {}, collect: Partial<PlacesTarget["collect"]> = {}): PlacesTarget => ({
  id: 1,
  city_code: "moscow",
  city_name: "Москва",
  business_type_code: "private_school",
  business_type_label: "Частные школы",
  state: "active",
  priority: 100,
  created_at: iso(now),
  collect: { state: "running", tiles_total: 40, tiles_done: 12, tiles_incomplete: 0, last_collected_at: null, next_at: null, ...collect },
  counts: { places: 10 } as PlacesTarget["counts"],
  spent_usd: "1",
  work_left: 3,
  ...over,
});

describe("targets", () => {
  it.each([
    [target({ state: "paused" }), true, "Пауза"],
    [target({ state: "done" }), true, "Готов"],
    [target({ work_left: 0 }, { state: "done" }), false, "Готов"],
    [target({ counts: { places: 0 } as PlacesTarget["counts"] }, { state: "pending" }), true, "В очереди"],
    [target(), true, "Идёт"],
    [target(), false, null],
  ])("status %#", (t, working, label) => {
    expect(targetStatus(t, working)?.label ?? null).toBe(label);
  });

  it.each([
    [{ state: "done", next_at: iso(at(8, 9)) }, "Карта собрана · снова 8 марта"],
    [{ state: "done", next_at: null }, null],
    [{ state: "incomplete", tiles_incomplete: 3 }, "Карта: 3 участка не дочитаны"],
    [{ state: "incomplete", tiles_incomplete: 21 }, "Карта: 21 участок не дочитан"],
    [{ state: "incomplete", tiles_incomplete: 0 }, "Карта собрана не вся"],
    [{ state: "running", tiles_done: 12, tiles_total: 41 }, "Карта: 12 из 41 участка"],
    [{ state: "running", tiles_done: 2, tiles_total: 40 }, "Карта: 2 из 40 участков"],
    [{ state: "pending", tiles_total: 0 }, null],
  ])("progress %j", (collect, text) => {
    expect(collectProgress(target({}, collect).collect, now)).toBe(text);
  });

  it("counts each funnel stage once even when counters are not monotone", () => {
    const { buckets, rest, total } = funnelBuckets({
      places: 100,
      reviews_done: 50,
      sites_done: 30,
      director_found: 5,
      director_phone: 8,
    });
    expect(buckets.map((b) => b.value)).toEqual([8, 0, 22, 20]);
    expect([rest, total]).toEqual([50, 100]);
  });
});
