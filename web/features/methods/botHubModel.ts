import { useMemo, useState } from "react";
import { errorText } from "../../lib/apiError";
import { pauseCampaign, resumeCampaign } from "../../lib/apiEndpoints";
import { useMethods, useRunStateMutation } from "../../lib/queries/runState";
import { useHeldFailures, useRetry } from "../../frame/kit/QueryFailure";
import { buildJournal } from "./journal";
import { failureText, methodModel, useMethodCommon, type MethodModel } from "./methodModel";
import { botHubEta, botHubFigures, botHubPhase, botHubPlayerKind, botHubProblem, botHubStartLabel, botHubState } from "./methodRules";

// The BotHub page's model: the method's credits and its launches, paused and
// resumed together.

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

// "Still no credits" after a recheck, forgotten as soon as credits are no
// longer missing.
function useStillMissing(noCredits: boolean): [boolean, (missing: boolean) => void] {
  const [stillMissing, setStillMissing] = useState(false);
  const [seenNoCredits, setSeenNoCredits] = useState(noCredits);
  if (seenNoCredits !== noCredits) {
    setSeenNoCredits(noCredits);
    if (!noCredits) setStillMissing(false);
  }
  return [stillMissing, setStillMissing];
}

export function useBotHubModel(): MethodModel {
  const common = useMethodCommon("bothub");
  const { overview, pipeline, campaignsQuery, campaigns, journalNow, setActionError } = common;
  const methodsQuery = useMethods();
  const all = useRunStateMutation(pauseOrResumeAll);
  const [recheckBusy, setRecheckBusy] = useState(false);

  const status = overview.data?.methods.find((m) => m.code === "bothub") ?? methodsQuery.data?.find((m) => m.code === "bothub") ?? null;
  // Held through refetches, so neither the failure nor the notice blinks away meanwhile.
  const [overviewError, methodsError] = useHeldFailures([overview, methodsQuery]);
  // Without a status and with nothing more to wait for: a methods list that
  // came without BotHub ends the wait as surely as a failure.
  const fatal = status === null && overviewError !== null && (methodsError !== null || methodsQuery.data !== undefined);
  const overviewFailed = overviewError !== null;
  const state = status ? botHubState(status) : null;
  const active = campaigns.filter((c) => c.state === "running" || c.state === "queued");
  const paused = campaigns.filter((c) => c.state === "paused");
  const figures = botHubFigures(status, campaigns);
  const phase = botHubPhase(state, active.length, paused.length);
  const [stillMissing, setStillMissing] = useStillMissing(state?.noCredits ?? false);
  const problem = botHubProblem(state, stillMissing);
  const canRun = state !== null && !state.status.blocked && phase.label !== "Пауза";
  const canStart = state !== null && !state.status.blocked;
  const { retry, retrying } = useRetry([overview.refetch, methodsQuery.refetch, pipeline.refetch, campaignsQuery.refetch]);
  const feed = useMemo(() => buildJournal({ method: "bothub", pipeline: pipeline.data, now: journalNow }), [pipeline.data, journalNow]);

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

  return methodModel(common, figures, {
    method: "bothub",
    title: "BotHub",
    loading: status === null && !fatal && (overview.data === undefined || methodsQuery.data === undefined),
    fatalError: fatal ? (overviewError ?? methodsError) : null,
    staleError: status !== null && overviewFailed ? overviewError : null,
    staleSince: overview.dataUpdatedAt || null,
    retry,
    retrying,
    status,
    live: null,
    phase,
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
    canRun,
    canStart,
    hold: status !== null && (!canRun || overviewFailed),
  });
}
