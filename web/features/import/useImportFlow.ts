import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useReducer, useRef, useState } from "react";
import { pickImportFile, stageImportFile } from "../../lib/apiEndpoints";
import { isNativeShell } from "../../lib/bridge";
import { queryKeys } from "../../lib/queries/keys";
import type { ImportRun } from "../../lib/records";
import { applyImport, dryRunImport, getImport, listImports } from "./api";
import { importReducer, runApply, runCheck, type ImportDeps, type ImportStep, type SourceCode } from "./importMachine";

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

// The import page's load: the step in hand, the run waiting for confirmation,
// and the work each step starts.
export function useImportFlow() {
  // Files are picked by the shell; a browser only shows the history.
  const [inShell] = useState(isNativeShell);
  const [step, dispatch] = useReducer(importReducer, { kind: "idle" } as ImportStep);
  const [confirming, setConfirming] = useState<ImportRun | null>(null);
  const client = useQueryClient();
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const deps = useCallback(
    (): ImportDeps => ({
      stage: (file) => stageImportFile(file.path, file.fileName),
      dryRun: (request) => dryRunImport(request),
      apply: (runId, fingerprint) => applyImport(runId, fingerprint),
      getRun: (id) => getImport(id),
      listRuns: () => listImports(),
      sleep,
      now: () => Date.now(),
      alive: () => alive.current,
      dispatch,
      runsChanged: () => void client.invalidateQueries({ queryKey: queryKeys.imports() }),
    }),
    [client],
  );

  // Starts whatever work the step in hand needs.
  const work = (next: ImportStep) => {
    if (next.kind === "checking") void runCheck(next, deps());
    if (next.kind === "applying") void runApply(next, deps());
    if (next.kind === "idle") void pick();
  };

  const pick = async () => {
    try {
      const picked = await pickImportFile();
      if (!alive.current || !picked || typeof picked.path !== "string" || picked.path === "") return;
      const fileName =
        typeof picked.fileName === "string" && picked.fileName !== ""
          ? picked.fileName
          : picked.path.slice(picked.path.lastIndexOf("/") + 1) || picked.path;
      dispatch({ type: "picked", file: { path: picked.path, fileName } });
    } catch (failure) {
      if (alive.current) dispatch({ type: "failed", failure });
    }
  };

  const check = () => {
    if (step.kind !== "picked") return;
    const next = importReducer(step, { type: "check" });
    dispatch({ type: "check" });
    work(next);
  };

  const retry = () => {
    if (step.kind !== "error") return;
    dispatch({ type: "retry" });
    if (step.retry.kind !== "idle") work(step.retry);
    else void pick();
  };

  const confirmApply = () => {
    if (!confirming) return;
    const next = importReducer(step, { type: "apply", run: confirming });
    dispatch({ type: "apply", run: confirming });
    setConfirming(null);
    work(next);
  };

  return {
    inShell,
    step,
    busy: step.kind === "checking" || step.kind === "applying",
    previewRunId: step.kind === "preview" ? step.run.id : null,
    pick: () => void pick(),
    chooseSource: (source: SourceCode) => dispatch({ type: "source", source }),
    check,
    reset: () => dispatch({ type: "reset" }),
    retry,
    confirming,
    askToApply: setConfirming,
    confirmApply,
  };
}
