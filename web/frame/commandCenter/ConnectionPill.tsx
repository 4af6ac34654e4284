import { Link } from "react-router";
import { useOverview } from "../../lib/queries/runState";
import type { Tone } from "../../lib/vocab";
import { connectionKind } from "../../lib/apiError";
import { useDataFreshness, type Freshness } from "../kit/useDataFreshness";
import { StatusBadge } from "../kit/Status";
import { cn, focusRing } from "../kit/utils";

export type ConnectionStatus = "online" | "checking" | "offline" | "slow" | "error";

export const connectionLook: Record<ConnectionStatus, { tone: Tone; label: string; live: boolean }> = {
  online: { tone: "success", label: "На связи", live: true },
  checking: { tone: "faded", label: "Подключение…", live: true },
  offline: { tone: "error", label: "Нет связи", live: false },
  slow: { tone: "warning", label: "Отвечает медленно", live: false },
  error: { tone: "error", label: "Ошибка сервера", live: false },
};

// Stale or missing data speaks for the connection; otherwise data means online.
export function connectionStatus(freshness: Pick<Freshness, "stale" | "missing" | "error">, hasData: boolean): ConnectionStatus {
  if (freshness.stale || freshness.missing) return connectionKind(freshness.error);
  return hasData ? "online" : "checking";
}

export function ConnectionPill() {
  const overview = useOverview();
  const status = connectionStatus(useDataFreshness(overview), overview.data !== undefined);
  const { tone, label, live } = connectionLook[status];
  const badge = <StatusBadge tone={tone} label={label} live={live} className="h-6 rounded-full px-2.5" />;
  return (
    <div role="status" data-slot="connection-pill" data-status={status} className="flex shrink-0">
      {status === "online" || status === "checking" ? (
        badge
      ) : (
        <Link to="/connection" title="Подключение к серверу" className={cn("flex rounded-full", focusRing.outer)}>
          {badge}
        </Link>
      )}
    </div>
  );
}
