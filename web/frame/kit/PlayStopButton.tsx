import { Pause, Play, Square } from "lucide-react";
import type { MouseEvent } from "react";
import { Spinner } from "./Spinner";
import { Tooltip } from "./Tooltip";
import { cn } from "./utils";

export interface PlayStopButtonProps {
  running: boolean;
  onClick: () => void;
  busy?: boolean;
  disabled?: boolean;
  compact?: boolean;
  startLabel?: string;
  stopLabel?: string;
  // What stopping does: stop, or pause.
  stopIcon?: "stop" | "pause";
  className?: string;
}

// The round start/stop button; its click stays out of the surrounding row.
export function PlayStopButton({
  running,
  onClick,
  busy = false,
  disabled = false,
  compact = false,
  startLabel = "Запустить",
  stopLabel = "Остановить",
  stopIcon = "stop",
  className,
}: PlayStopButtonProps) {
  const label = running ? stopLabel : startLabel;
  const icon = compact ? "size-4" : "size-6";
  const StopIcon = stopIcon === "pause" ? Pause : Square;
  const click = (event: MouseEvent<HTMLButtonElement>) => {
    event.stopPropagation();
    if (!busy) onClick();
  };
  return (
    <Tooltip content={label}>
      <button
        type="button"
        data-slot="play-stop-button"
        data-running={running || undefined}
        aria-label={label}
        aria-busy={busy || undefined}
        // Busy, it keeps the keyboard's focus; only a disabled one lets it go.
        aria-disabled={busy || undefined}
        disabled={disabled}
        onClick={click}
        className={cn(running ? "timer-btn-stop" : "timer-btn-play", compact && "is-compact", className)}
      >
        {busy ? (
          <Spinner className={icon} />
        ) : running ? (
          <StopIcon aria-hidden="true" className={cn(icon, "fill-current")} />
        ) : (
          <Play aria-hidden="true" className={cn(icon, "translate-x-px fill-current")} />
        )}
      </button>
    </Tooltip>
  );
}
