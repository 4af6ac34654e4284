import { useEffect, useMemo, useRef, useState } from "react";
import { getTelegramLogs } from "../../lib/apiEndpoints";
import type { TelegramLogEntry, TelegramPhase } from "../../lib/records";
import { useTelegram, useTelegramSchedule } from "../../lib/queries/runState";
import { useHeldFailures, useRetry } from "../../frame/kit/QueryFailure";
import { startBotLogReader } from "./botLogReader";
import { buildJournal, phaseChangeEntry, type JournalEntry } from "./journal";
import { failureText, methodModel, useMethodCommon, type MethodModel } from "./methodModel";
import {
  dukhlessEta,
  dukhlessFigures,
  dukhlessHold,
  dukhlessPhase,
  dukhlessPlayerKind,
  dukhlessProblem,
  dukhlessStartLabel,
  isRunningPhase,
} from "./methodRules";

// The Dukhless page's model: the bot's runtime, its log and its schedule.

const phaseEntriesKept = 10;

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
  const common = useMethodCommon("telegram");
  const { overview, pipeline, campaignsQuery, journalNow, setActionError } = common;
  const statusQuery = useTelegram(true);
  const schedule = useTelegramSchedule();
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
  const feed = useMemo(
    () => buildJournal({ method: "telegram", pipeline: pipeline.data, live, logs: logs ?? [], extra: phaseEntries, now: journalNow }),
    [pipeline.data, live, logs, phaseEntries, journalNow],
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

  return methodModel(common, figures, {
    method: "telegram",
    title: "Духлес",
    loading: live === null && !failed,
    fatalError: failed && live === null ? error : null,
    staleError: stale ? error : null,
    staleSince: statusQuery.dataUpdatedAt || overview.dataUpdatedAt || null,
    retry,
    retrying,
    status,
    live,
    phase: dukhlessPhase(live, common.now),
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
    canRun: running,
    canStart: true,
    hold: dukhlessHold(live, stale),
  });
}
