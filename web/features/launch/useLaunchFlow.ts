import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { cancelCampaign, queueCampaign } from "../../lib/apiEndpoints";
import { createDatasetFromFilter, getDataset } from "../datasets";
import { ApiError, errorText } from "../../lib/apiError";
import { announceLaunched, type LaunchRequest } from "../../lib/launchEvents";
import { invalidateRunState } from "../../lib/queries/client";
import { queryKeys } from "../../lib/queries/keys";
import { methodsQuery, telegramQuery } from "../../lib/queries/runState";
import type { CampaignPreview, CampaignState, Dataset, MethodCode } from "../../lib/records";
import {
  botHubBlocked,
  datasetFailureText,
  datasetFilterOf,
  distinctIds,
  isDeadState,
  isLiveState,
  launchKey,
  launchName,
  mayHaveQueued,
  methodNames,
  methodOff,
  needsLargeConfirmation,
  otherMethod,
  retryKey,
} from "./launchRules";
import { createCampaign, getCampaign, previewCampaign } from "./api";

export type DatasetPhase =
  | { kind: "creating"; since: number }
  | { kind: "building"; id: number; since: number }
  | { kind: "ready"; id: number; members: number | null; name: string | null }
  | { kind: "failed"; message: string; snapshot: boolean };

export type PreviewState =
  { kind: "loading"; since: number } | { kind: "ready"; data: CampaignPreview } | { kind: "error"; message: string };

export type LaunchPhase =
  { kind: "idle" } | { kind: "confirm-large" } | { kind: "running"; since: number } | { kind: "error"; message: string } | { kind: "done" };

interface Draft {
  id: number;
  method: MethodCode;
  tried: boolean;
}

const pollMs = 1000;
const slowPollMs = 3000;
export const longBuildMs = 120000;
const otherPreviewDelayMs = 300;
const cancelReason = "Окно запуска закрыто до запуска";

const sleep = (ms: number) => new Promise<void>((resolve) => window.setTimeout(resolve, ms));

// The campaign's state, or null when the server cannot say.
async function campaignState(id: number): Promise<CampaignState | null> {
  try {
    return (await getCampaign(id)).state;
  } catch {
    return null;
  }
}

// Cancels a draft that is still a draft; answers whether it did.
async function cancelDraft(id: number): Promise<boolean> {
  try {
    if ((await campaignState(id)) !== "draft") return false;
    await cancelCampaign(id, cancelReason);
    return true;
  } catch {
    return false;
  }
}

// One opened launch request: the dataset, the previews, the draft and the launch.
export function useLaunchFlow(request: LaunchRequest, open: boolean) {
  const client = useQueryClient();
  const telegram = useQuery(telegramQuery());
  const methods = useQuery(methodsQuery());

  const [openedAt] = useState(() => Date.now());
  const [name] = useState(() => launchName(request, new Date(openedAt)));
  const [key] = useState(() => launchKey(request, new Date(openedAt)));
  const [method, setMethod] = useState<MethodCode>(request.preferredMethod ?? "telegram");
  const [dataset, setDataset] = useState<DatasetPhase>(() =>
    request.datasetId ? { kind: "ready", id: request.datasetId, members: null, name: null } : { kind: "creating", since: openedAt },
  );
  const [previews, setPreviews] = useState<Partial<Record<MethodCode, PreviewState>>>({});
  const [launch, setLaunch] = useState<LaunchPhase>({ kind: "idle" });
  const [busy, setBusy] = useState(false);

  const alive = useRef(true);
  const retries = useRef(0);
  const draft = useRef<Draft | null>(null);
  const busyRef = useRef(false);
  const launched = useRef(false);
  const lastConfirm = useRef(false);
  // Asked previews, known at once rather than after the next render.
  const asked = useRef<Partial<Record<MethodCode, PreviewState["kind"]>>>({});
  const generation = useRef(0);

  const telegramRecord = telegram.data?.method ?? methods.data?.find((m) => m.code === "telegram") ?? null;
  const botHubRecord = methods.data?.find((m) => m.code === "bothub") ?? null;
  const telegramOff = methodOff("telegram", telegramRecord);
  const botHubOff = methodOff("bothub", botHubRecord);
  const off: Record<MethodCode, boolean> = { telegram: telegramOff, bothub: botHubOff };

  // A method switched off on the server gives way to the other one.
  if (off[method] && !off[otherMethod(method)]) setMethod(otherMethod(method));

  // Reports each phase of the dataset through `report`, while this build is the current one.
  const build = useCallback(
    async (report: (phase: DatasetPhase) => void) => {
      const mine = ++generation.current;
      const current = () => alive.current && generation.current === mine;
      if (request.datasetId) {
        const id = request.datasetId;
        try {
          const answer = await getDataset(id);
          if (current()) report({ kind: "ready", id, members: answer.member_count, name: answer.name });
        } catch {
          // The count and the name are only for show.
        }
        return;
      }
      try {
        let answer: Dataset = (await createDatasetFromFilter(name, datasetFilterOf(request), retryKey(key, retries.current))).dataset;
        const firstAt = Date.now();
        while (answer.state === "building") {
          if (!current()) return;
          report({ kind: "building", id: answer.id, since: firstAt });
          await sleep(Date.now() - firstAt > longBuildMs ? slowPollMs : pollMs);
          if (!current()) return;
          answer = await getDataset(answer.id);
        }
        if (!current()) return;
        if (answer.state === "failed") {
          report({ kind: "failed", message: "Не удалось собрать базу", snapshot: true });
          return;
        }
        report({ kind: "ready", id: answer.id, members: answer.member_count, name: answer.name });
        void client.invalidateQueries({ queryKey: queryKeys.datasets() });
      } catch (failure) {
        if (current()) report({ kind: "failed", message: datasetFailureText(failure), snapshot: false });
      }
    },
    [client, key, name, request],
  );

  useEffect(() => {
    void build(setDataset);
  }, [build]);

  // The dataset starts as its first build has it (ready with a given id, else
  // creating); a retry goes back to creating.
  const retryDataset = useCallback(() => {
    if (dataset.kind !== "failed") return;
    if (dataset.snapshot) retries.current += 1;
    setDataset({ kind: "creating", since: Date.now() });
    void build(setDataset);
  }, [build, dataset]);

  const datasetId = dataset.kind === "ready" ? dataset.id : null;

  const askPreview = useCallback(async (which: MethodCode, id: number) => {
    asked.current[which] = "loading";
    setPreviews((all) => ({ ...all, [which]: { kind: "loading", since: Date.now() } }));
    try {
      const data = await previewCampaign(id, which);
      asked.current[which] = "ready";
      if (alive.current) setPreviews((all) => ({ ...all, [which]: { kind: "ready", data } }));
    } catch (failure) {
      asked.current[which] = "error";
      const message = failure instanceof ApiError ? failure.message : "Что-то пошло не так";
      if (alive.current) setPreviews((all) => ({ ...all, [which]: { kind: "error", message } }));
    }
  }, []);

  // The chosen method's preview at once, the other's a moment later.
  useEffect(() => {
    if (datasetId === null) return;
    const isOff: Record<MethodCode, boolean> = { telegram: telegramOff, bothub: botHubOff };
    const wanted = (which: MethodCode) => {
      const state = asked.current[which];
      return !isOff[which] && state !== "loading" && state !== "ready";
    };
    if (wanted(method)) void askPreview(method, datasetId);
    const other = otherMethod(method);
    const timer = window.setTimeout(() => {
      if (alive.current && wanted(other)) void askPreview(other, datasetId);
    }, otherPreviewDelayMs);
    return () => window.clearTimeout(timer);
  }, [datasetId, method, telegramOff, botHubOff, askPreview]);

  const retryPreview = useCallback(
    (which: MethodCode) => {
      if (datasetId !== null) void askPreview(which, datasetId);
    },
    [askPreview, datasetId],
  );

  const succeed = useCallback(() => {
    launched.current = true;
    void invalidateRunState(client);
    for (const queryKey of [queryKeys.datasets(), ["registry"], ["registry-summary"]]) {
      void client.invalidateQueries({ queryKey });
    }
    const ids = (request.organizationIds?.length ?? 0) > 0 ? distinctIds(request.organizationIds ?? []) : null;
    announceLaunched(ids, ids === null ? (request.filter ?? null) : null);
    if (alive.current) setLaunch({ kind: "done" });
  }, [client, request]);

  const chosenPreview = previews[method];

  const start = useCallback(
    async (confirmed: boolean) => {
      if (dataset.kind !== "ready" || chosenPreview?.kind !== "ready" || busyRef.current) return;
      if (chosenPreview.data.large_launch && !confirmed) {
        setLaunch({ kind: "confirm-large" });
        return;
      }
      lastConfirm.current = confirmed;
      setLaunch({ kind: "running", since: Date.now() });
      busyRef.current = true;
      setBusy(true);
      const chosen = method;
      let current = draft.current;
      try {
        if (current && current.method !== chosen) {
          void cancelDraft(current.id);
          draft.current = current = null;
        }
        if (current?.tried) {
          const state = await campaignState(current.id);
          if (isLiveState(state)) {
            succeed();
            return;
          }
          // A cancelled or failed draft can never be queued: make a new one.
          if (isDeadState(state)) draft.current = current = null;
        }
        if (!current) {
          const title = `${dataset.name ?? name} · ${methodNames[chosen]}`;
          const made = await createCampaign(title, dataset.id, chosen);
          draft.current = current = { id: made.id, method: chosen, tried: false };
        }
        current.tried = true;
        await queueCampaign(current.id, confirmed);
        succeed();
      } catch (failure) {
        if (needsLargeConfirmation(failure)) {
          if (alive.current) setLaunch({ kind: "confirm-large" });
          return;
        }
        if (current?.tried && mayHaveQueued(failure) && isLiveState(await campaignState(current.id))) {
          succeed();
          return;
        }
        if (alive.current) setLaunch({ kind: "error", message: errorText(failure, "Что-то пошло не так") });
        else if (current) void cancelDraft(current.id);
      } finally {
        busyRef.current = false;
        setBusy(false);
      }
    },
    [chosenPreview, dataset, method, name, succeed],
  );

  const retryLaunch = useCallback(() => void start(lastConfirm.current), [start]);
  const confirmLarge = useCallback(() => void start(true), [start]);
  const cancelLarge = useCallback(() => setLaunch({ kind: "idle" }), []);

  const chooseMethod = useCallback(
    (next: MethodCode) => {
      if (next === method || busyRef.current) return;
      const held = draft.current;
      if (held && !launched.current) {
        void cancelDraft(held.id).then((cancelled) => {
          if (cancelled && draft.current === held) draft.current = null;
        });
      }
      setLaunch((phase) => (phase.kind === "error" ? { kind: "idle" } : phase));
      setMethod(next);
    },
    [method],
  );

  // Closing stops every step; a draft never queued is cancelled.
  useEffect(() => {
    alive.current = open;
    if (!open) {
      const held = draft.current;
      if (held && !launched.current && !busyRef.current) void cancelDraft(held.id);
    }
    return () => {
      alive.current = false;
    };
  }, [open]);

  const chosenData = chosenPreview?.kind === "ready" ? chosenPreview.data : null;
  return {
    openedAt,
    name,
    method,
    chooseMethod,
    off,
    telegramRuntime: telegram.data ?? null,
    telegramRecord,
    botHubRecord,
    blocked: botHubBlocked(botHubRecord, previews.bothub?.kind === "ready" ? previews.bothub.data : null),
    dataset,
    retryDataset,
    previews,
    retryPreview,
    chosenData,
    launch,
    busy,
    start: () => void start(false),
    confirmLarge,
    cancelLarge,
    retryLaunch,
  };
}

export type LaunchFlow = ReturnType<typeof useLaunchFlow>;
