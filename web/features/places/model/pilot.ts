// The comparison of language models on a sample of places.

import type { PilotRun } from "../../../lib/records";
import type { StatusMark } from "./targets";

export function pilotRunsShown(runs: readonly PilotRun[]): { shown: PilotRun | null; fresh: PilotRun | null } {
  const newestFirst = runs
    .map((run, index) => ({ run, index }))
    .sort((a, b) => (a.run.created_at < b.run.created_at ? 1 : a.run.created_at > b.run.created_at ? -1 : a.index - b.index))
    .map((entry) => entry.run);
  const shown = newestFirst.find((run) => run.rows.length > 0) ?? null;
  const first = newestFirst[0] ?? null;
  return { shown, fresh: first !== null && first !== shown ? first : null };
}

export function pilotStatus(state: string): StatusMark {
  switch (state) {
    case "queued":
      return { label: "в очереди", tone: "faded", live: false };
    case "running":
      return { label: "идёт", tone: "information", live: true };
    case "done":
      return { label: "готова", tone: "success", live: false };
    case "stopped":
      return { label: "остановлена", tone: "warning", live: false };
    case "failed":
      return { label: "не удалась", tone: "error", live: false };
    default:
      return { label: "состояние неизвестно", tone: "faded", live: false };
  }
}
