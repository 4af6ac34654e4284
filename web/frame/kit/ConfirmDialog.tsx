import type { ReactNode } from "react";
import { busyLabel, ButtonRoot } from "./Button";
import { ModalContent, ModalDescription, ModalFooter, ModalRoot, ModalTitle } from "./Modal";

export interface ConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  title: ReactNode;
  description?: ReactNode;
  // A failure of the last attempt, shown under the description.
  error?: ReactNode;
  confirmLabel: ReactNode;
  cancelLabel?: ReactNode;
  destructive?: boolean;
  busy?: boolean;
  onConfirm: () => void;
  // Where focus goes on close when the control that opened the dialog is gone.
  onCloseAutoFocus?: (event: Event) => void;
}

// While busy nothing closes the dialog: not Escape, not a click outside, not
// the cancel button.
export function ConfirmDialog({
  open,
  onOpenChange,
  title,
  description,
  error,
  confirmLabel,
  cancelLabel = "Не сейчас",
  destructive = false,
  busy = false,
  onConfirm,
  onCloseAutoFocus,
}: ConfirmDialogProps) {
  const stayWhileBusy = (event: Event) => {
    if (busy) event.preventDefault();
  };
  return (
    <ModalRoot open={open} onOpenChange={(next) => (busy ? undefined : onOpenChange(next))}>
      <ModalContent
        data-slot="confirm-dialog"
        showClose={false}
        className="max-w-[440px]"
        onEscapeKeyDown={stayWhileBusy}
        onPointerDownOutside={stayWhileBusy}
        onInteractOutside={stayWhileBusy}
        onCloseAutoFocus={onCloseAutoFocus}
        {...(description === undefined ? { "aria-describedby": undefined } : {})}
      >
        <div className="flex flex-col gap-1 p-5">
          <ModalTitle className="text-label-md">{title}</ModalTitle>
          {description !== undefined && <ModalDescription className="text-paragraph-sm">{description}</ModalDescription>}
          <p data-slot="confirm-dialog-error" role="status" className="text-paragraph-sm text-error-base empty:hidden">
            {error}
          </p>
        </div>
        <ModalFooter>
          <ButtonRoot variant="neutral" mode="stroke" size="small" className="flex-1" disabled={busy} onClick={() => onOpenChange(false)}>
            {cancelLabel}
          </ButtonRoot>
          <ButtonRoot
            variant={destructive ? "error" : "primary"}
            mode="filled"
            size="small"
            className="flex-1"
            busy={busy}
            onClick={onConfirm}
          >
            {busy ? busyLabel : confirmLabel}
          </ButtonRoot>
        </ModalFooter>
      </ModalContent>
    </ModalRoot>
  );
}
