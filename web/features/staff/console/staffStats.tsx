import { AnimatedNumber } from "../../../frame/kit/AnimatedNumber";
import { type StatCell } from "../../../frame/kit/StatCells";
import { cn } from "../../../frame/kit/utils";
import { formatNumber, percentOf } from "../../../lib/format";
import type { StaffOverview } from "../../../lib/records";

// Six figures with their second lines and the alerts badge need about 206 px
// each; a narrower header shows them in two rows of three.
export const statRows = cn(
  "@max-[1240px]:grid @max-[1240px]:grid-cols-3",
  "@max-[1240px]:[&>*:nth-child(3n)]:border-e-0",
  "@max-[1240px]:[&>*:nth-child(n+4)]:border-t @max-[1240px]:[&>*:nth-child(n+4)]:border-stroke-soft-200",
);

function scrollToAlerts() {
  document.getElementById("staff-alerts")?.scrollIntoView({ behavior: "smooth", block: "start" });
}

export function statCells(data: StaffOverview | undefined): StatCell[] {
  const loading = data === undefined;
  const totals = data?.totals;
  const number = (value: number | undefined) => <AnimatedNumber value={value ?? 0} />;
  const alerts = data?.open_alerts ?? 0;
  return [
    {
      key: "on_line",
      label: "На линии",
      value: number(totals?.callers_on_line),
      sub: totals ? `из ${formatNumber(totals.callers_active)}` : undefined,
      loading,
    },
    { key: "calls", label: "Звонков сегодня", value: number(totals?.calls_today), loading },
    {
      key: "talks",
      label: "Разговоров сегодня",
      value: number(totals?.talks_today),
      sub: totals && totals.calls_today > 0 ? `${percentOf(totals.talks_today, totals.calls_today)}% звонков` : undefined,
      loading,
    },
    { key: "work", label: "В работе", value: number(totals?.leads_in_work), sub: "у сотрудников", loading },
    { key: "pool", label: "В пуле", value: number(totals?.leads_in_pool), sub: "ждут выдачи", loading },
    {
      key: "alerts",
      label: "Предупреждения",
      value: number(alerts),
      badge: alerts > 0 ? { label: "решить", tone: "error" } : undefined,
      onClick: alerts > 0 ? scrollToAlerts : undefined,
      loading,
    },
  ];
}
