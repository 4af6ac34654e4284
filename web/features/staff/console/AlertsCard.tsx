import { useMemo, type ReactNode } from "react";
import { BadgeRoot } from "../../../frame/kit/Badge";
import { Card } from "../../../frame/kit/Card";
import { InlineNotice } from "../../../frame/kit/InlineNotice";
import { VirtualList } from "../../../frame/kit/VirtualRows";
import { AlertRow, useAlertActions } from "../alerts";
import { StaffListSkeleton } from "../StaffBits";
import { formatNumber } from "../../../lib/format";
import { useStaffAlerts } from "../queries";
import type { Caller, StaffAlert, StaffOverview } from "../../../lib/records";
import { AlertsFailure } from "./FailsAlone";
import { useKnownFailure } from "../../../frame/kit/QueryFailure";
import { queryKeys } from "../../../lib/queries/keys";

const alertKey = (alert: StaffAlert) => alert.id;

export function AlertsCard({
  alerts,
  overview,
  callers,
  now,
}: {
  alerts: ReturnType<typeof useStaffAlerts>;
  overview: StaffOverview | undefined;
  callers: Caller[] | undefined;
  now: Date;
}) {
  const actions = useAlertActions();
  const failure = useKnownFailure(alerts, queryKeys.staffAlerts({ state: "open" }));
  const counted = overview?.open_alerts ?? 0;
  const blocked = useMemo(() => new Set((callers ?? []).filter((c) => c.state === "blocked").map((c) => c.id)), [callers]);
  let body: ReactNode = null;
  if (!alerts.data) {
    if (failure !== null && counted > 0) {
      body = <AlertsFailure error={failure} busy={alerts.isFetching} retry={() => void alerts.refetch()} />;
    } else if (alerts.isPending && counted > 0) {
      body = (
        <Card id="staff-alerts" className="px-4">
          <StaffListSkeleton rows={Math.min(counted, 3)} />
        </Card>
      );
    }
  } else if (alerts.data.items.length > 0) {
    const items = alerts.data.items;
    body = (
      <Card id="staff-alerts" className="scroll-mt-4 px-4 pt-3">
        <div className="flex flex-wrap items-center gap-2">
          <h2 className="text-label-md text-text-strong-950">Предупреждения</h2>
          <BadgeRoot color="red" size="medium">
            {formatNumber(items.length)}
          </BadgeRoot>
          <span className="text-paragraph-xs text-text-soft-400">Бот прислал их и админам в Telegram</span>
        </div>
        {actions.error && (
          <InlineNotice tone="error" className="mt-3" action={{ label: "Понятно", onClick: actions.clearError }}>
            {actions.error}
          </InlineNotice>
        )}
        <VirtualList
          items={items}
          itemKey={alertKey}
          estimate={88}
          boxClassName="-mx-4 max-h-[min(560px,60vh)] px-4"
          className="divide-y divide-stroke-soft-200"
        >
          {(alert) => (
            <AlertRow alert={alert} now={now} blocked={blocked.has(alert.caller_id)} pending={actions.pending} onResolve={actions.run} />
          )}
        </VirtualList>
      </Card>
    );
  }
  return (
    <>
      {body}
      {actions.dialog}
    </>
  );
}
