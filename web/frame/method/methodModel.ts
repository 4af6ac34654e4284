import { useEffect, useMemo, useRef, useState } from "react";
import { errorText } from "../../lib/apiError";
import { getTelegramLogs, pauseCampaign, resumeCampaign } from "../../lib/apiEndpoints";
import type {
  Campaign,
  LookupMethod,
  MethodCode,
  OverviewLaunch,
  PipelineJob,
  TelegramLive,
  TelegramLogEntry,
  TelegramPhase,
} from "../../lib/records";
import {
  useCampaigns,
  useMethods,
  useOverview,
  usePipeline,
  useRunStateMutation,
  useTelegram,
  useTelegramSchedule,
} from "../../lib/queries/runState";
import { useClock } from "../cards/useClock";
import { useHeldFailures, useRetry } from "../kit/QueryFailure";
import { startBotLogReader } from "./botLogReader";
import { buildJournal, phaseChangeEntry, type JournalEntry } from "./journal";
import { activeStates, methodLaunches } from "./launchRules";
import {
  botHubEta,
  botHubFigures,
  botHubPhase,
  botHubPlayerKind,
  botHubProblem,
  botHubStartLabel,
  botHubState,
  dukhlessEta,
  dukhlessFigures,
  dukhlessHold,
  dukhlessPhase,
  dukhlessPlayerKind,
  dukhlessProblem,
  dukhlessStartLabel,
  isRunningPhase,
  type PhaseView,
  type PlayerKind,
  type Problem,
} from "./methodRules";

// The view models of the two lookup-method pages: one record, the same fields
// for both methods.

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
const phaseEntriesKept = 10;
const resultsShown = 12;

const failureText = (prefix: string, failure: unknown) => `${prefix}: ${errorText(failure, "Что-то пошло не так")}`;

function useCommon(method: MethodCode) {
  const overview = useOverview();
  const pipeline = usePipeline(method);
  const campaignsQuery = useCampaigns();
  const now = useClock(true, pageClockMs);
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
  return { overview, pipeline, campaignsQuery, now, campaigns, datasetNames, launchById, results };
}

// The minute the page is in, so the journal is rebuilt as minutes pass.
function useMinute(): number {
  const [minute, setMinute] = useState(() => Math.floor(Date.now() / 60000));
  useEffect(() => {
    const timer = setTimeout(() => setMinute(Math.floor(Date.now() / 60000)), (minute + 1) * 60000 - Date.now());
    return () => clearTimeout(timer);
  }, [minute]);
  return minute;
}

function useBotLog(enabled: boolean): TelegramLogEntry[] | null {
  const [entries, setEntries] = useState<TelegramLogEntry[] | null>(null);
  useEffect(() => {
    if (!enabled) return;
    return startBotLogReader({
      fetchPage: async (afterId, limit) => (await getTelegramLogs(afterId, limit)).items,
      publish: setEntries,
      isVisible: () => document.visibilityState === "visible",
    });
  }, [enabled]);
  return entries;
}

// Each change of the phase seen while the page is open, newest first.
function usePhaseChanges(phase: TelegramPhase | null): JournalEntry[] {
  const [entries, setEntries] = useState<JournalEntry[]>([]);
  const last = useRef<TelegramPhase | null>(null);
  useEffect(() => {
    if (phase === null) return;
    const from = last.current;
    last.current = phase;
    if (from === null || from === phase) return;
    const entry = phaseChangeEntry(from, phase, Date.now());
    if (entry) setEntries((list) => [entry, ...list].slice(0, phaseEntriesKept));
  }, [phase]);
  return entries;
}

export function useDukhlessModel(): MethodModel {
  const common = useCommon("telegram");
  const { overview, pipeline, campaignsQuery, campaigns } = common;
  const statusQuery = useTelegram(true);
  const schedule = useTelegramSchedule();
  const [actionError, setActionError] = useState<string | null>(null);
  const [recheckBusy, setRecheckBusy] = useState(false);

  const status = overview.data?.methods.find((m) => m.code === "telegram") ?? statusQuery.data?.method ?? null;
  const live = statusQuery.data?.live ?? overview.data?.telegram ?? null;
  // Held through a retry, so a page without data keeps its failure meanwhile.
  const [statusError, overviewError] = useHeldFailures([statusQuery, overview]);
  const failed = statusError !== null || (overviewError !== null && !statusQuery.data);
  const error = statusError ?? overviewError;
  const stale = failed && live !== null;
  const { retry, retrying } = useRetry([statusQuery.refetch, overview.refetch, pipeline.refetch, campaignsQuery.refetch]);

  const logs = useBotLog(true);
  const phaseEntries = usePhaseChanges(live?.phase ?? null);
  const minute = useMinute();
  const feed = useMemo(
    () =>
      buildJournal({
        method: "telegram",
        pipeline: pipeline.data,
        live,
        logs: logs ?? [],
        extra: phaseEntries,
        now: Math.max(Date.now(), minute * 60000),
      }),
    [pipeline.data, live, logs, phaseEntries, minute],
  );

  const figures = dukhlessFigures(live, status);
  const running = isRunningPhase(live);
  const start = (onFail: (failure: unknown) => void) => schedule.mutate(true, { onError: onFail });

  const toggle = () => {
    setActionError(null);
    const enable = !running;
    schedule.mutate(enable, {
      onError: (failure) => setActionError(failureText(enable ? "Не удалось запустить" : "Не удалось остановить", failure)),
    });
  };

  const problem = dukhlessProblem(statusQuery.data?.handler_live, live);
  const recheck = () => {
    if (problem?.kind === "server") {
      setRecheckBusy(true);
      void statusQuery.refetch().finally(() => setRecheckBusy(false));
      return;
    }
    setActionError(null);
    start((failure) => setActionError(failureText("Не удалось запустить", failure)));
  };

  return {
    method: "telegram",
    title: "Духлес",
    loading: live === null && !failed,
    fatalError: failed && live === null ? error : null,
    staleError: stale ? error : null,
    staleSince: statusQuery.dataUpdatedAt || overview.dataUpdatedAt,
    retry,
    retrying,
    status,
    live,
    phase: dukhlessPhase(live, common.now),
    queue: figures.queue,
    inWork: figures.inWork,
    foundToday: status?.today?.found ?? 0,
    etaAt: dukhlessEta(live),
    currentCompany: live?.phase === "running" && !stale ? (live.current?.company_name ?? null) : null,
    problem,
    player: {
      kind: dukhlessPlayerKind(live, figures),
      running,
      busy: schedule.isPending,
      startLabel: dukhlessStartLabel(live),
      stopLabel: "Остановить Духлес",
      pauseIcon: false,
      toggle,
    },
    recheck,
    recheckBusy: recheckBusy || (problem?.kind !== "server" && schedule.isPending),
    feed,
    feedLoading: pipeline.data === undefined && pipeline.isPending,
    empty: figures.idle && !campaigns.some((c) => activeStates.has(c.state)),
    canRun: running,
    canStart: true,
    hold: dukhlessHold(live, stale),
    actionError,
    clearActionError: () => setActionError(null),
    campaigns,
    campaignsLoading: campaignsQuery.isPending,
    launchById: common.launchById,
    datasetNames: common.datasetNames,
    results: common.results,
    resultsLoading: pipeline.isPending,
  };
}

interface PauseAll {
  ids: number[];
  pause: boolean;
}

// Every request runs to its end; the first failure is reported afterwards.
async function pauseOrResumeAll({ ids, pause }: PauseAll): Promise<void> {
  const outcomes = await Promise.allSettled(ids.map((id) => (pause ? pauseCampaign(id) : resumeCampaign(id))));
  const failure = outcomes.find((outcome): outcome is PromiseRejectedResult => outcome.status === "rejected");
  if (failure) throw failure.reason;
}

export function useBotHubModel(): MethodModel {
  const common = useCommon("bothub");
  const { overview, pipeline, campaignsQuery, campaigns } = common;
  const methodsQuery = useMethods();
  const all = useRunStateMutation(pauseOrResumeAll);
  const [actionError, setActionError] = useState<string | null>(null);
  const [stillMissing, setStillMissing] = useState(false);
  const [recheckBusy, setRecheckBusy] = useState(false);

  const status = overview.data?.methods.find((m) => m.code === "bothub") ?? methodsQuery.data?.find((m) => m.code === "bothub") ?? null;
  const state = status ? botHubState(status) : null;
  const active = campaigns.filter((c) => c.state === "running" || c.state === "queued");
  const paused = campaigns.filter((c) => c.state === "paused");
  const figures = botHubFigures(status, campaigns);
  const phase = botHubPhase(state, active.length, paused.length);
  const noCredits = state?.noCredits ?? false;
  useEffect(() => {
    if (!noCredits) setStillMissing(false);
  }, [noCredits]);
  const problem = botHubProblem(state, stillMissing);
  const canRun = state !== null && !state.status.blocked && phase.label !== "Пауза";
  const canStart = state !== null && !state.status.blocked;
  const { retry, retrying } = useRetry([overview.refetch, methodsQuery.refetch, pipeline.refetch, campaignsQuery.refetch]);
  const minute = useMinute();
  const feed = useMemo(
    () => buildJournal({ method: "bothub", pipeline: pipeline.data, now: Math.max(Date.now(), minute * 60000) }),
    [pipeline.data, minute],
  );

  const resumeAll = (ids: number[]) =>
    all.mutate({ ids, pause: false }, { onError: (failure) => setActionError(failureText("Не удалось продолжить", failure)) });

  const toggle = () => {
    setActionError(null);
    if (active.length > 0) {
      all.mutate(
        { ids: active.map((c) => c.id), pause: true },
        { onError: (failure) => setActionError(failureText("Не удалось поставить на паузу", failure)) },
      );
    } else {
      resumeAll(paused.map((c) => c.id));
    }
  };

  // Judged only on a reload that worked: a failed one proves nothing about credits.
  const recheck = () => {
    setActionError(null);
    setRecheckBusy(true);
    void Promise.all([methodsQuery.refetch(), overview.refetch()])
      .then(([methods]) => {
        if (methods.isError) {
          setActionError(errorText(methods.error, "Что-то пошло не так"));
          return;
        }
        const entry = methods.data?.find((m) => m.code === "bothub");
        const balance = Number(entry?.balance ?? 0);
        if (!entry || !(balance > 0)) {
          setStillMissing(true);
          return;
        }
        setStillMissing(false);
        if (paused.length > 0) resumeAll(paused.map((c) => c.id));
      })
      .finally(() => setRecheckBusy(false));
  };

  const [overviewError, methodsError] = useHeldFailures([overview, methodsQuery]);
  const fatal = status === null && overviewError !== null && methodsError !== null;
  return {
    method: "bothub",
    title: "BotHub",
    loading: status === null && !fatal,
    fatalError: fatal ? (overviewError ?? methodsError) : null,
    staleError: status !== null && overview.isError ? overview.error : null,
    staleSince: overview.dataUpdatedAt,
    retry,
    retrying,
    status,
    live: null,
    phase,
    queue: figures.queue,
    inWork: figures.inWork,
    foundToday: status?.today?.found ?? 0,
    etaAt: botHubEta(
      canRun,
      active.map((c) => c.id),
      figures,
      overview.data?.launches ?? [],
      status?.rate_limit_per_second,
      common.now.getTime(),
    ),
    currentCompany: null,
    problem,
    player: {
      kind: botHubPlayerKind(state, problem, active.length, paused.length),
      running: active.length > 0,
      busy: all.isPending,
      startLabel: botHubStartLabel(paused.length),
      stopLabel: "Поставить на паузу",
      pauseIcon: true,
      toggle,
    },
    recheck,
    recheckBusy: recheckBusy || all.isPending,
    feed,
    feedLoading: pipeline.data === undefined && pipeline.isPending,
    empty: figures.idle && !campaigns.some((c) => activeStates.has(c.state)),
    canRun,
    canStart,
    hold: status !== null && (!canRun || overview.isError),
    actionError,
    clearActionError: () => setActionError(null),
    campaigns,
    campaignsLoading: campaignsQuery.isPending,
    launchById: common.launchById,
    datasetNames: common.datasetNames,
    results: common.results,
    resultsLoading: pipeline.isPending,
  };
}
