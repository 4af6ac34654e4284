import { OctagonAlert, TriangleAlert } from "lucide-react";
import { memo, useCallback, useLayoutEffect, useRef, useState } from "react";
import { Link } from "react-router";
import { ButtonRoot } from "../../frame/kit/Button";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { IconTile } from "../../frame/kit/IconTile";
import { Spinner } from "../../frame/kit/Spinner";
import { useNotify } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { formatAgo } from "../../lib/format";
import { useResolveAlert } from "./queries";
import type { StaffAlert } from "../../lib/records";
import { alertDetails, alertTitle } from "./alertText";
import { staffHref } from "./hrefs";
import { ToneBadge } from "./StaffChips";
import { staffErrorText } from "./staffErrors";

export type AlertAction = "ok" | "pause" | "block" | "dismiss";

export interface AlertPending {
  alertId: number;
  action: AlertAction;
}

function doneText(alert: StaffAlert, action: AlertAction): string {
  switch (action) {
    case "ok":
      return alert.auto_paused ? `${alert.caller_name}: пауза снята` : "Отмечено: всё в порядке";
    case "pause":
      return `${alert.caller_name}: на паузе`;
    case "dismiss":
      return "Предупреждение убрано";
    case "block":
      return `${alert.caller_name}: доступ закрыт, базы — в общем пуле`;
  }
}

// Resolving alerts: blocking asks first; "dismiss" goes to the server as "block".
export function useAlertActions() {
  const resolve = useResolveAlert();
  const notify = useNotify();
  const [pending, setPending] = useState<AlertPending | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [confirming, setConfirming] = useState<StaffAlert | null>(null);
  const [confirmError, setConfirmError] = useState<string | null>(null);

  const send = async (alert: StaffAlert, action: AlertAction) => {
    setPending({ alertId: alert.id, action });
    try {
      await resolve.mutateAsync({ id: alert.id, action: action === "dismiss" ? "block" : action });
      setConfirming(null);
      notify(doneText(alert, action), { variant: "success", duration: 3000 });
    } catch (failure) {
      const text = staffErrorText(failure, "Решение не сохранилось");
      if (action === "block" && confirming) setConfirmError(text);
      else setError(text);
    } finally {
      setPending(null);
    }
  };

  // One `run` for the life of the list, so that a refresh leaves unchanged rows undrawn.
  const latestSend = useRef(send);
  useLayoutEffect(() => {
    latestSend.current = send;
  });
  const run = useCallback((alert: StaffAlert, action: AlertAction) => {
    if (action === "block") {
      setError(null);
      setConfirmError(null);
      setConfirming(alert);
      return;
    }
    void latestSend.current(alert, action);
  }, []);
  const clearError = useCallback(() => setError(null), []);

  const busy = pending !== null && confirming !== null && pending.alertId === confirming.id;
  const dialog = (
    <ConfirmDialog
      open={confirming !== null}
      onOpenChange={(open) => {
        if (!open) setConfirming(null);
      }}
      title="Заблокировать сотрудника?"
      description={
        confirming
          ? `${confirming.caller_name}${confirming.caller_username ? ` (@${confirming.caller_username})` : ""} больше не получит ни одного номера. Базы вернутся в общий пул — их можно выдать другим.`
          : undefined
      }
      error={confirmError}
      confirmLabel="Заблокировать"
      cancelLabel="Не блокировать"
      destructive
      busy={busy}
      onConfirm={() => {
        if (confirming) void send(confirming, "block");
      }}
    />
  );

  return { run, dialog, pending, error, clearError };
}

export interface AlertRowProps {
  alert: StaffAlert;
  now: Date;
  showCaller?: boolean;
  blocked?: boolean;
  pending: AlertPending | null;
  onResolve: (alert: StaffAlert, action: AlertAction) => void;
}

// A refresh that leaves an alert as it was leaves its row undrawn: the cache keeps the alert's record.
export const AlertRow = memo(function AlertRow({ alert, now, showCaller = true, blocked = false, pending, onResolve }: AlertRowProps) {
  const critical = alert.severity === "critical";
  const title = alertTitle(alert);
  const details = alertDetails(alert);
  const mine = pending?.alertId === alert.id ? pending.action : null;
  const action = (kind: AlertAction, label: string, tooltip?: string, error = false) => (
    <Tooltip content={tooltip}>
      <ButtonRoot
        variant={error ? "error" : "neutral"}
        mode={error ? "lighter" : "stroke"}
        size="xxsmall"
        busy={mine !== null}
        onClick={() => onResolve(alert, kind)}
      >
        {mine === kind && <Spinner />}
        {label}
      </ButtonRoot>
    </Tooltip>
  );
  return (
    <div data-slot="alert-row" aria-label={`${alert.caller_name}: ${title}`} role="group" className="flex items-start gap-3 py-3">
      <IconTile icon={critical ? OctagonAlert : TriangleAlert} size={32} tone={critical ? "error" : "warning"} />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <div className="flex flex-wrap items-center gap-x-2 gap-y-1 text-label-sm">
          {showCaller && (
            <>
              <Link to={staffHref.caller(alert.caller_id)} className="max-w-full min-w-0 truncate text-text-strong-950 hover:underline">
                {alert.caller_name}
              </Link>
              {alert.caller_username && <span className="max-w-full min-w-0 truncate text-text-sub-600">@{alert.caller_username}</span>}
            </>
          )}
          <span className="text-paragraph-xs text-text-soft-400">{formatAgo(alert.created_at, now)}</span>
          {blocked ? (
            <ToneBadge tone="error">доступ закрыт</ToneBadge>
          ) : (
            alert.auto_paused && <ToneBadge tone="warning">бот поставил паузу</ToneBadge>
          )}
        </div>
        <p className="text-paragraph-sm wrap-anywhere text-text-strong-950">{title}</p>
        {details && <p className="text-paragraph-xs wrap-anywhere text-text-sub-600">{details}</p>}
      </div>
      <div className="flex shrink-0 flex-wrap items-center justify-end gap-2">
        {blocked ? (
          action("dismiss", "Убрать", "Доступ уже закрыт — предупреждение уйдёт из списка")
        ) : (
          <>
            {action("ok", "Всё в порядке", alert.auto_paused ? "Пауза снимется — сотрудник продолжит работу" : undefined)}
            {action("pause", alert.auto_paused ? "Оставить паузу" : "Пауза")}
            {action("block", "Заблокировать", undefined, true)}
          </>
        )}
      </div>
    </div>
  );
});
