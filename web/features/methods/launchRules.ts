import { ApiError } from "../../lib/apiError";
import { formatNumber, headsCount } from "../../lib/format";
import type { Campaign, CampaignState, MethodCode } from "../../lib/records";
import { jobStateLabels, type Tone } from "../../lib/vocab";
import type { Segment } from "../../frame/kit/SegmentBar";

// Rules of a method's launch list: order, grouping, names and the texts of
// the launch controls.

export const activeStates: ReadonlySet<CampaignState> = new Set(["running", "queued", "paused", "draft"]);
const stateRank: Partial<Record<CampaignState, number>> = { running: 0, queued: 1, paused: 2, draft: 3 };
const recentMs = 24 * 3600 * 1000;

// The method's launches: running, queued, paused, draft, then the rest; newer ids first within a state.
export function methodLaunches(all: readonly Campaign[], method: MethodCode): Campaign[] {
  return all.filter((c) => c.method_code === method).sort((a, b) => (stateRank[a.state] ?? 4) - (stateRank[b.state] ?? 4) || b.id - a.id);
}

export interface LaunchGroups {
  active: Campaign[];
  recent: Campaign[];
  other: Campaign[];
}

export function groupLaunches(launches: readonly Campaign[], now: number): LaunchGroups {
  const groups: LaunchGroups = { active: [], recent: [], other: [] };
  for (const launch of launches) {
    if (activeStates.has(launch.state)) groups.active.push(launch);
    else if (isRecentlyFinished(launch, now)) groups.recent.push(launch);
    else groups.other.push(launch);
  }
  return groups;
}

export function isRecentlyFinished(launch: Pick<Campaign, "state" | "completed_at">, now: number): boolean {
  if (launch.state !== "complete" || !launch.completed_at) return false;
  const at = Date.parse(launch.completed_at);
  return Number.isFinite(at) && now - at <= recentMs;
}

export const launchStateBadges: Partial<Record<CampaignState, { label: string; tone: Tone; live?: boolean }>> = {
  running: { label: "Идёт", tone: "success", live: true },
  queued: { label: "В очереди", tone: "faded" },
  paused: { label: "Пауза", tone: "warning" },
  complete: { label: "Готов", tone: "success" },
  cancelled: { label: "Отменён", tone: "faded" },
  failed: { label: "Ошибка", tone: "error" },
};

const trailingMethodWord = /\s*[·—-]\s*(?:духлес|telegram|bothub(?:\s*api)?)\s*$/iu;

// A launch's name without the method word its page already says.
export function shownLaunchName(name: string): string {
  const rest = name.replace(trailingMethodWord, "").trim();
  return rest === "" ? name : rest;
}

// How many people a launch searches: its jobs once expanded, else the estimate.
export function launchPeople(launch: Pick<Campaign, "expanded" | "estimated_unique_people" | "progress">): number {
  if (launch.expanded) return launch.progress.jobs_total || (launch.estimated_unique_people ?? 0);
  return launch.estimated_unique_people ?? 0;
}

export function launchPeopleText(launch: Pick<Campaign, "expanded" | "estimated_unique_people" | "progress">, eta: string | null): string {
  const text = headsCount(launchPeople(launch));
  return !launch.expanded && !(eta ?? "").includes("≈") ? `≈ ${text}` : text;
}

export function cancelDescription(launch: Pick<Campaign, "expanded" | "progress">): string {
  if (!launch.expanded) return "Запуск не начинался — ничего не потеряется.";
  const queued = launch.progress.queue_count;
  if (queued <= 0) return "Вернуть нельзя.";
  const word = queued % 10 === 1 && queued % 100 !== 11 ? "руководителя" : "руководителей";
  return `Поиск не дойдёт до ${formatNumber(queued)} ${word}. Вернуть нельзя.`;
}

export function largeLaunchText(people: number): string {
  return `Большой запуск — ${headsCount(people)}.`;
}

// The server refuses a large launch until it is confirmed.
export function isLargeLaunchRefusal(failure: unknown): boolean {
  return failure instanceof ApiError && `${failure.code ?? ""} ${failure.detail}`.includes("large_launch");
}

export function launchSegments(progress: Campaign["progress"]): Segment[] {
  return [
    { key: "found", label: jobStateLabels.found.label, value: progress.found_count, color: jobStateLabels.found.solid },
    { key: "review", label: jobStateLabels.review.label, value: progress.review_count, color: jobStateLabels.review.solid },
    {
      key: "no_data",
      label: jobStateLabels.no_data.label,
      value: progress.no_data_count + progress.error_count,
      color: jobStateLabels.no_data.solid,
    },
  ];
}
