import { useEffect, useMemo, useState } from "react";
import { errorText } from "../../lib/apiError";
import type { Campaign, LookupMethod, MethodCode, OverviewLaunch, PipelineJob, TelegramLive } from "../../lib/records";
import { useCampaigns, useOverview, usePipeline } from "../../lib/queries/runState";
import { useHeldFailures, useRetry } from "../../frame/kit/QueryFailure";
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
  // When the data shown arrived; null when it never did.
  staleSince: number | null;
  retry: () => void;
  retrying: boolean;
  status: LookupMethod | null;
  live: TelegramLive | null;
  phase: PhaseView;
  queue: number;
  inWork: number;
  // Null without the method's record: never a made-up 0.
  foundToday: number | null;
  etaAt: string | null;
  currentCompany: string | null;
  problem: Problem | null;
  player: Player;
  recheck: () => void;
  recheckBusy: boolean;
  feed: JournalEntry[];
  feedLoading: boolean;
  // The page clock: every figure that depends on the time reads it.
  now: Date;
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
  // Loads that failed with nothing to show, each with its own retry.
  campaignsFailure: LoadFailure | null;
  pipelineFailure: LoadFailure | null;
}

export interface LoadFailure {
  error: unknown;
  retry: () => void;
  retrying: boolean;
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

// The page clock: every figure that depends on the time reads it.
export const usePageClock = () => useClock(true, pageClockMs);

// A load's failure while it has nothing to show, held through its refetches.
function useLoadFailure(query: { data: unknown; refetch: () => Promise<unknown> }, held: unknown): LoadFailure | null {
  const { retry, retrying } = useRetry([query.refetch]);
  return query.data === undefined && held !== null ? { error: held, retry, retrying } : null;
}

// The queries and state both pages hold.
export function useMethodCommon(method: MethodCode) {
  const overview = useOverview();
  const pipeline = usePipeline(method);
  const campaignsQuery = useCampaigns();
  const now = usePageClock();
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
  const [campaignsError, pipelineError] = useHeldFailures([campaignsQuery, pipeline]);
  const campaignsFailure = useLoadFailure(campaignsQuery, campaignsError);
  const pipelineFailure = useLoadFailure(pipeline, pipelineError);
  return {
    overview,
    pipeline,
    campaignsQuery,
    campaignsFailure,
    pipelineFailure,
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
  | "now"
  | "empty"
  | "actionError"
  | "clearActionError"
  | "campaigns"
  | "campaignsLoading"
  | "launchById"
  | "datasetNames"
  | "results"
  | "resultsLoading"
  | "campaignsFailure"
  | "pipelineFailure"
>;

// A method's model: its own part, then the tail both pages share.
export function methodModel(common: MethodCommon, figures: Figures, own: OwnModel): MethodModel {
  const { pipeline, campaignsQuery, campaigns, setActionError, campaignsFailure, pipelineFailure } = common;
  // Loading only until an answer or a failure: a failed load asked again stays failed.
  const pipelineLoading = pipeline.data === undefined && pipelineFailure === null;
  return {
    ...own,
    queue: figures.queue,
    inWork: figures.inWork,
    foundToday: own.status ? own.status.today.found : null,
    feedLoading: pipelineLoading,
    now: common.now,
    empty: figures.idle && !campaigns.some((c) => activeStates.has(c.state)),
    actionError: common.actionError,
    clearActionError: () => setActionError(null),
    campaigns,
    campaignsLoading: campaignsQuery.data === undefined && campaignsFailure === null,
    launchById: common.launchById,
    datasetNames: common.datasetNames,
    results: common.results,
    resultsLoading: pipelineLoading,
    campaignsFailure,
    pipelineFailure,
  };
}
