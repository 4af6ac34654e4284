import { Link } from "react-router";
import { formatEta, formatNumber, formatTime } from "../../lib/format";
import { companyTitle } from "../../lib/titles";
import { ButtonRoot } from "../../frame/kit/Button";
import { Card } from "../../frame/kit/Card";
import { PlayStopButton } from "../../frame/kit/PlayStopButton";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { cn } from "../../frame/kit/utils";
import type { MethodModel } from "./methodModel";

function Figure({ value, label, good = false }: { value: number | null; label: string; good?: boolean }) {
  return (
    <div className="flex min-w-0 flex-col">
      <span className={cn("text-title-h5 tabular-nums", good ? "text-success-dark" : "text-text-strong-950")}>{formatNumber(value)}</span>
      <span className="text-paragraph-xs text-text-sub-600">{label}</span>
    </div>
  );
}

// The method's control and its three figures.
export function PlayerCard({ model, className }: { model: MethodModel; className?: string }) {
  const stale = Boolean(model.staleError);
  const { player, phase } = model;
  if (model.loading) {
    return (
      <Card className={cn("flex h-full gap-6", className)} aria-busy="true">
        <Skeleton className="h-20 w-60" />
        <Skeleton className="h-20 flex-1" />
      </Card>
    );
  }
  // Stale data without a time of its own (that load never answered) claims no time.
  const note = stale
    ? model.staleSince
      ? `Данные на ${formatTime(model.staleSince)}`
      : null
    : (phase.hint ?? (model.etaAt ? `Закончит ${formatEta(model.etaAt, model.now)}` : null));
  return (
    <Card data-slot="player-card" className={cn("flex h-full flex-col gap-5 sm:flex-row sm:items-center", className)}>
      <div className="flex shrink-0 flex-col gap-3 sm:w-[240px]">
        <div role="status" className="flex items-center gap-2 text-label-md text-text-strong-950">
          <StatusDot tone={stale ? "faded" : phase.tone} live={phase.live && !stale} />
          <span className={cn(stale && "text-text-sub-600")}>{phase.label}</span>
        </div>
        {player.kind === "toggle" && (
          <PlayStopButton
            running={player.running}
            busy={player.busy}
            disabled={stale}
            startLabel={player.startLabel}
            stopLabel={player.stopLabel}
            stopIcon={player.pauseIcon ? "pause" : "stop"}
            onClick={player.toggle}
          />
        )}
        {(player.kind === "cta" || player.kind === "blocked") && (
          <div className="flex flex-wrap items-center gap-3">
            <PlayStopButton running={false} disabled startLabel={player.startLabel} onClick={() => {}} />
            {player.kind === "cta" && (
              <ButtonRoot asChild variant="neutral" mode="stroke" size="xsmall">
                <Link to={`/registry?method=${model.method}`}>Выбрать компании</Link>
              </ButtonRoot>
            )}
          </div>
        )}
        {player.kind !== "cta" && note && <p className="text-paragraph-sm text-text-sub-600">{note}</p>}
      </div>
      <div className="flex min-w-0 flex-1 flex-col gap-3">
        <div className="grid grid-cols-3 gap-4">
          <Figure value={model.queue} label="в очереди" />
          <Figure value={model.inWork} label="в работе" />
          <Figure value={model.foundToday} label="найдено сегодня" good={(model.foundToday ?? 0) > 0} />
        </div>
        {model.currentCompany && (
          <div className="flex min-w-0 items-center gap-2 text-paragraph-sm">
            <span className="shrink-0 text-text-soft-400">Сейчас</span>
            <span className="truncate text-text-strong-950">{companyTitle(model.currentCompany)}</span>
          </div>
        )}
      </div>
    </Card>
  );
}
