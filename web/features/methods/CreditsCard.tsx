import { InfoHint } from "../../frame/kit/DashboardCardKit";
import { toNumber } from "../../frame/kit/toNumber";
import { formatNumber, pluralRu } from "../../lib/format";
import type { LookupMethod } from "../../lib/records";
import { Card } from "../../frame/kit/Card";
import { DottedProgress } from "../../frame/kit/Progress";
import { cn } from "../../frame/kit/utils";
import { creditsView } from "./methodRules";

// BotHub's credits against its queue.
export function CreditsCard({ status, queue, className }: { status: LookupMethod | null; queue: number; className?: string }) {
  if (!status) return <Card className={cn("h-full", className)} aria-busy="true" />;
  const view = creditsView(status.balance, queue, status.spent_total);
  const note =
    view.known && queue > 0 ? (
      view.enough ? (
        <span className="text-success-dark">хватит на очередь</span>
      ) : (
        <span className="text-error-dark">{`не хватит ${formatNumber(queue - view.balance)}`}</span>
      )
    ) : null;
  return (
    <Card data-slot="credits" className={cn("flex h-full flex-col gap-3", className)}>
      <div className="flex items-center justify-between gap-2">
        <div className="flex flex-wrap items-baseline gap-x-2 text-paragraph-sm text-text-sub-600">
          <span className="text-title-h6 text-text-strong-950">{view.known ? formatNumber(view.balance) : "—"}</span>
          <span>{view.known ? pluralRu(view.balance, "кредит", "кредита", "кредитов") : "баланс неизвестен"}</span>
          {note && (
            <>
              <span aria-hidden="true">·</span>
              {note}
            </>
          )}
        </div>
        <InfoHint label="Как считаются кредиты" content="Один руководитель — один кредит. Около секунды на каждого." />
      </div>
      <DottedProgress
        value={view.meter}
        className="h-5"
        fillClassName={!view.known || view.enough ? "bg-information-base" : "bg-error-base"}
      />
      <div className="mt-auto grid grid-cols-2 gap-4">
        <div className="flex flex-col">
          <span className="text-label-md text-text-strong-950">{formatNumber(queue)}</span>
          <span className="text-paragraph-xs text-text-sub-600">Нужно на очередь</span>
        </div>
        <div className="flex flex-col">
          <span className="text-label-md text-text-strong-950">{formatNumber(toNumber(status.spent_total))}</span>
          <span className="text-paragraph-xs text-text-sub-600">Потрачено</span>
        </div>
      </div>
    </Card>
  );
}
