import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { errorText } from "../../lib/apiError";
import { logoutNative } from "../../lib/apiEndpoints";
import { queryKeys } from "../../lib/queries/keys";
import type { CurrentUser } from "../../lib/records";
import { ConfirmDialog } from "../kit/ConfirmDialog";

export interface SignOutDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  role: CurrentUser["role"] | undefined;
}

export const signOutDescription = (role: CurrentUser["role"] | undefined) =>
  role === "owner"
    ? "Чтобы войти снова, понадобится ваш ключ доступа."
    : "Чтобы войти снова, понадобится ключ доступа. Если его нет под рукой — попросите новый у владельца.";

// The shell forgets the key; the gate then shows the sign-in form and drops
// the cached data. A failure keeps the user signed in.
export function SignOutDialog({ open, onOpenChange, role }: SignOutDialogProps) {
  const client = useQueryClient();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  // Every opening starts without the last attempt's error.
  const [wasOpen, setWasOpen] = useState(open);
  if (open !== wasOpen) {
    setWasOpen(open);
    if (open) setError(null);
  }

  const confirm = async () => {
    setBusy(true);
    setError(null);
    try {
      const settings = await logoutNative();
      client.setQueryData(queryKeys.settings(), settings);
      client.removeQueries({ queryKey: queryKeys.me(), exact: true });
    } catch (failure) {
      setError(errorText(failure, "Выйти не получилось"));
    } finally {
      setBusy(false);
    }
  };

  return (
    <ConfirmDialog
      open={open}
      onOpenChange={onOpenChange}
      title="Выйти из Tesmara?"
      description={signOutDescription(role)}
      error={error}
      confirmLabel="Выйти"
      cancelLabel="Остаться"
      destructive
      busy={busy}
      onConfirm={() => void confirm()}
    />
  );
}
