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
  const launches = (overview.launches ?? []).map((launch): LaunchItem => {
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
  const collections = (overview.collections ?? []).map((collection): LaunchItem => {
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
      mapping: collection.collecting_map === true,
    };
  });
  return [...launches, ...collections];
}

// The whole percentage the ring and the texts show.
export const wholePercent = (progress: number) => Math.floor(Math.min(100, Math.max(0, progress)));
