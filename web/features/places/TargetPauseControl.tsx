import { Pause, Play } from "lucide-react";
import { useState, type MouseEvent, type ReactNode } from "react";
import { errorText } from "../../lib/apiError";
import { targetLabel } from "./model/targets";
import { usePauseTarget, useResumeTarget } from "./queries";
import type { PlacesTarget } from "../../lib/records";
import { ButtonIcon, ButtonRoot, type ButtonSize } from "../../frame/kit/Button";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";

export interface TargetPauseControl {
  pause: (target: PlacesTarget) => void;
  askResume: (target: PlacesTarget) => void;
  // The target whose change runs, or null.
  changingId: number | null;
  error: string | null;
  clearError: () => void;
  dialog: ReactNode;
}

// Pausing goes at once; resuming spends the day's limits again, so it asks first.
export function useTargetPauseControl(): TargetPauseControl {
  const pauseMutation = usePauseTarget();
  const resumeMutation = useResumeTarget();
  const [changingId, setChangingId] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [asking, setAsking] = useState<PlacesTarget | null>(null);
  const [dialogError, setDialogError] = useState<string | null>(null);

  const pause = (target: PlacesTarget) => {
    setError(null);
    setChangingId(target.id);
    pauseMutation.mutate(target.id, {
      onError: (failure) => setError(`«${targetLabel(target)}» не встал на паузу: ${errorText(failure)}`),
      onSettled: () => setChangingId(null),
    });
  };

  const askResume = (target: PlacesTarget) => {
    setDialogError(null);
    setAsking(target);
  };

  const confirm = () => {
    if (!asking) return;
    const target = asking;
    setDialogError(null);
    setChangingId(target.id);
    resumeMutation.mutate(target.id, {
      onSuccess: () => setAsking(null),
      onError: (failure) => setDialogError(errorText(failure)),
      onSettled: () => setChangingId(null),
    });
  };

  const dialog = (
    <ConfirmDialog
      open={asking !== null}
      onOpenChange={(open) => {
        if (!open) setAsking(null);
      }}
      title={asking ? `Продолжить «${targetLabel(asking)}»?` : ""}
      description="Робот снова начнёт тратить дневной лимит мест и деньги на нейросети."
      error={dialogError}
      confirmLabel="Продолжить"
      cancelLabel="Не сейчас"
      busy={resumeMutation.isPending}
      onConfirm={confirm}
    />
  );

  return { pause, askResume, changingId, error, clearError: () => setError(null), dialog };
}

export interface TargetPauseButtonProps {
  target: PlacesTarget;
  control: TargetPauseControl;
  size?: ButtonSize;
}

// Nothing for a finished target; its clicks stay out of the row.
export function TargetPauseButton({ target, control, size = "xsmall" }: TargetPauseButtonProps) {
  if (target.state === "done") return null;
  const paused = target.state === "paused";
  const click = (event: MouseEvent) => {
    event.stopPropagation();
    if (paused) control.askResume(target);
    else control.pause(target);
  };
  return (
    <ButtonRoot
      variant="neutral"
      mode="stroke"
      size={size}
      type="button"
      data-slot="target-pause-button"
      busy={control.changingId === target.id}
      onClick={click}
    >
      <ButtonIcon as={paused ? Play : Pause} />
      {paused ? "Продолжить" : "Пауза"}
    </ButtonRoot>
  );
}
