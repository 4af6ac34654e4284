import { percentOf } from "../../lib/format";
import type { Overview } from "../../lib/records";

export type LaunchItemState = "running" | "paused" | "queued";

export interface LaunchItem {
  id: string;
  title: string;
  section: string;
  route: string;
  done: number;
  total: number;
  progress: number;
  state: LaunchItemState;
  unit: "people" | "places";
  mapping: boolean;
}

export const launchStateText: Record<LaunchItemState, string | null> = {
  running: null,
  paused: "На паузе",
  queued: "В очереди",
};

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);

const itemState = (state: unknown): LaunchItemState => (state === "paused" || state === "queued" ? state : "running");

// One pill per running launch, then per collection, in the record's order.
export function launchStripItems(overview: Overview | undefined): LaunchItem[] {
  if (!overview) return [];
  const launches = overview.launches.map((launch): LaunchItem => {
    const done = count(launch.done);
    const total = count(launch.jobs_total);
    const telegram = launch.method_code === "telegram";
    return {
      id: `launch-${launch.id}`,
      title: launch.dataset_name || launch.name,
      section: telegram ? "dyxless" : "bothub",
      route: telegram ? "/dyxless" : "/bothub",
      done,
      total,
      progress: percentOf(done, total),
      state: itemState(launch.state),
      unit: "people",
      mapping: false,
    };
  });
  const collections = overview.collections.map((collection): LaunchItem => {
    const done = count(collection.done);
    const total = count(collection.total);
    return {
      id: `collect-${collection.id}`,
      title: collection.title,
      section: "collect",
      route: `/collect/detail?id=${collection.id}`,
      done,
      total,
      progress: percentOf(done, total),
      state: itemState(collection.state),
      unit: "places",
      mapping: collection.collecting_map,
    };
  });
  return [...launches, ...collections];
}

// The whole percentage the ring and the texts show.
export const wholePercent = (progress: number) => Math.floor(Math.min(100, Math.max(0, progress)));

// Pixels per wheel unit: DOM_DELTA_PIXEL, _LINE and _PAGE (a page is the strip's width).
const lineStep = 16;

// A mostly vertical wheel turn over the strip moves it sideways by the same
// distance, so a mouse without a sideways wheel reaches every pill; a
// sideways turn is left to the browser (null).
export function sidewaysWheelDistance(deltaX: number, deltaY: number, deltaMode: number, pageWidth: number): number | null {
  if (deltaY === 0 || Math.abs(deltaX) >= Math.abs(deltaY)) return null;
  const unit = deltaMode === 1 ? lineStep : deltaMode === 2 ? pageWidth : 1;
  return deltaY * unit;
}

// A pill's place along the strip's content, in pixels from its start.
export interface PillSpan {
  start: number;
  end: number;
}

// Where a press on a scroll arrow takes the strip: the first pill cut off (or
// faded) at that end comes whole into view at the other end, `inset` pixels
// clear of the fade; never past either end, and at least some way on when a
// pill is wider than the strip.
export function stripScrollTarget(
  position: number,
  visible: number,
  total: number,
  direction: -1 | 1,
  pills: readonly PillSpan[],
  inset: number,
): number {
  const last = Math.max(total - visible, 0);
  const clamp = (value: number) => Math.min(Math.max(value, 0), last);
  const least = Math.max(visible / 2, 1);
  if (direction === 1) {
    const next = pills.find((pill) => pill.end > position + visible - inset);
    const target = next ? next.start - inset : last;
    return clamp(target > position ? target : position + least);
  }
  const previous = pills.findLast((pill) => pill.start < position + inset);
  const target = previous ? previous.end - visible + inset : 0;
  return clamp(target < position ? target : position - least);
}
