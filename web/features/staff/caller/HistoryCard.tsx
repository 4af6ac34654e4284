import { Card, CardTitle } from "../../../frame/kit/Card";
import { StaffListSkeleton } from "../StaffBits";
import { formatDayMonth } from "../../../lib/format";
import type { CallerDetail as CallerDetailRecord } from "../../../lib/records";
import { alertDetails, alertTitle, resolutionText } from "../alertText";

// A resolution on the alert's own day shows its time alone.
export function HistoryCard({ alerts }: { alerts: CallerDetailRecord["alerts"] | undefined }) {
  const resolved = (alerts ?? []).filter((a) => a.resolution);
  return (
    <Card className="flex flex-col gap-2 p-4">
      <CardTitle className="flex-wrap" title="История предупреждений" />
      {!alerts ? (
        <StaffListSkeleton rows={2} />
      ) : resolved.length === 0 ? (
        <p className="text-paragraph-sm text-text-sub-600">Решённых предупреждений пока нет.</p>
      ) : (
        <ul className="flex flex-col divide-y divide-stroke-soft-200">
          {resolved.map((alert) => {
            const details = alertDetails(alert);
            return (
              <li key={alert.id} className="flex flex-col gap-0.5 py-2">
                <span className="text-paragraph-sm wrap-anywhere text-text-strong-950">{alertTitle(alert)}</span>
                {details && <span className="text-paragraph-xs wrap-anywhere text-text-sub-600">{details}</span>}
                <span className="text-paragraph-xs wrap-anywhere text-text-soft-400">
                  {`${formatDayMonth(alert.created_at)} · ${resolutionText(alert, new Date(alert.created_at)) ?? ""}`}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}
