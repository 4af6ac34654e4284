import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/apiError";
import type { Campaign, LookupMethod, MethodCode, OverviewLaunch, PipelineJob, TelegramLive } from "../../lib/records";
import { useCampaigns, useOverview, usePipeline } from "../../lib/queries/runState";
import { useClock } from "../../frame/kit/useClock";
import type { JournalEntry } from "./journal";
import { activeStates, methodLaunches } from "./launchRules";
import type { Figures, PhaseView, PlayerKind, Problem } from "./methodRules";

// The view models of the two lookup-method pages: one record, the same fields
// for both methods. What the two share is built here; each method's own part
// lives in its file (dukhlessModel.ts, botHubModel.ts).

export interface Player {
  kind: PlayerKind;
  running: boolean;
  busy: boolean;
  startLabel: string;
  stopLabel: string;
  pauseIcon: boolean;
  toggle: () => void;
}

export interface MethodModel {
  method: MethodCode;
  title: string;
  loading: boolean;
  fatalError: unknown;
  staleError: unknown;
  staleSince: number;
  retry: () => void;
  retrying: boolean;
  status: LookupMethod | null;
  live: TelegramLive | null;
  phase: PhaseView;
  queue: number;
  inWork: number;
  foundToday: number;
  etaAt: string | null;
  currentCompany: string | null;
  problem: Problem | null;
  player: Player;
  recheck: () => void;
  recheckBusy: boolean;
  feed: JournalEntry[];
  feedLoading: boolean;
  empty: boolean;
  canRun: boolean;
  canStart: boolean;
  hold: boolean;
  actionError: string | null;
  clearActionError: () => void;
  campaigns: Campaign[];
  campaignsLoading: boolean;
  launchById: Map<number, OverviewLaunch>;
  datasetNames: Map<number, string>;
  results: PipelineJob[];
  resultsLoading: boolean;
}

const pageClockMs = 15000;
const resultsShown = 12;

export const failureText = (prefix: string, failure: unknown) => `${prefix}: ${errorText(failure, "Что-то пошло не так")}`;

// The minute the page is in, so the journal is rebuilt as minutes pass.
function useMinute(): number {
  const [minute, setMinute] = useState(() => Math.floor(Date.now() / 60000));
  useEffect(() => {
    const timer = setTimeout(() => setMinute(Math.floor(Date.now() / 60000)), (minute + 1) * 60000 - Date.now());
    return () => clearTimeout(timer);
  }, [minute]);
  return minute;
}

// The queries and state both pages hold.
export function useMethodCommon(method: MethodCode) {
  const overview = useOverview();
  const pipeline = usePipeline(method);
  const campaignsQuery = useCampaigns();
  const now = useClock(true, pageClockMs);
  // The journal's clock: the start of the minute the page is in.
  const journalNow = useMinute() * 60000;
  const [actionError, setActionError] = useState<string | null>(null);
  const campaigns = useMemo(() => methodLaunches(campaignsQuery.data?.items ?? [], method), [campaignsQuery.data, method]);
  const datasetNames = useMemo(() => new Map((overview.data?.datasets ?? []).map((d) => [d.id, d.name] as const)), [overview.data]);
  const launchById = useMemo(() => new Map((overview.data?.launches ?? []).map((l) => [l.id, l] as const)), [overview.data]);
  const results = useMemo(
    () =>
      (pipeline.data?.done.items ?? [])
        .filter((job) => job.method_code === method && (job.result === "phone" || job.result === "email"))
        .slice(0, resultsShown),
    [pipeline.data, method],
  );
  return {
    overview,
    pipeline,
    campaignsQuery,
    now,
    journalNow,
    campaigns,
    datasetNames,
    launchById,
    results,
    actionError,
    setActionError,
  };
}

export type MethodCommon = ReturnType<typeof useMethodCommon>;

// What each method decides for itself; the rest of the model is common.
export type OwnModel = Omit<
  MethodModel,
  | "queue"
  | "inWork"
  | "foundToday"
  | "feedLoading"
  | "empty"
  | "actionError"
  | "clearActionError"
  | "campaigns"
  | "campaignsLoading"
  | "launchById"
  | "datasetNames"
  | "results"
  | "resultsLoading"
>;

// A method's model: its own part, then the tail both pages share.
export function methodModel(common: MethodCommon, figures: Figures, own: OwnModel): MethodModel {
  const { pipeline, campaignsQuery, campaigns, setActionError } = common;
  return {
    ...own,
    queue: figures.queue,
    inWork: figures.inWork,
    foundToday: own.status?.today.found ?? 0,
    feedLoading: pipeline.data === undefined && pipeline.isPending,
    empty: figures.idle && !campaigns.some((c) => activeStates.has(c.state)),
    actionError: common.actionError,
    clearActionError: () => setActionError(null),
    campaigns,
    campaignsLoading: campaignsQuery.isPending,
    launchById: common.launchById,
    datasetNames: common.datasetNames,
    results: common.results,
    resultsLoading: pipeline.isPending,
  };
}
