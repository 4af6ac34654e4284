import { ChartBarBig, Wallet } from "lucide-react";
import { useState } from "react";
import { amountOf, formatUsd, spendPercent } from "./model/money";
import type { PlacesOverview } from "../../lib/records";
import { DashboardCard, InfoHint } from "../../frame/kit/DashboardCardKit";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { DottedProgress } from "../../frame/kit/Progress";
import { cn } from "../../frame/kit/utils";
import { ModelBadge } from "./ModelBadge";
import { ModelComparisonDialog } from "./ModelComparisonDialog";

const meterFill = (percent: number) => (percent >= 100 ? "bg-warning-base" : "bg-information-base");

function Row({ label, children }: { label: string; children: React.ReactNode }) {
  return (
    <div className="flex min-w-0 items-center justify-between gap-3 text-paragraph-sm">
      <span className="shrink-0 text-text-sub-600">{label}</span>
      <span className="flex min-w-0 items-center justify-end gap-1 text-text-strong-950">{children}</span>
    </div>
  );
}

export function SpendCard({ overview }: { overview: PlacesOverview }) {
  const [comparing, setComparing] = useState(false);
  const today = overview.today;
  const month = overview.month;
  const key = overview.key;
  const dayPercent = spendPercent(today.spent_usd, today.daily_usd_limit);
  const monthPercent = spendPercent(month.spent_usd, month.monthly_usd_limit);
  const remaining = key.remaining_usd;
  const hasRemaining = remaining !== null && String(remaining).trim() !== "";
  const hasLimit = key.limit_usd !== null && String(key.limit_usd).trim() !== "";
  return (
    <DashboardCard icon={Wallet} title="Расходы">
      <div className="flex flex-col gap-3 px-4 pb-4">
        <div className="flex items-baseline gap-2">
          <span className="text-title-h5 text-text-strong-950 tabular-nums">{formatUsd(today.spent_usd)}</span>
          <span className="text-paragraph-sm text-text-sub-600">из {formatUsd(today.daily_usd_limit)}</span>
          <span className="text-paragraph-sm text-text-sub-600">на нейросети за день</span>
          <InfoHint
            label="Как считаются расходы"
            content={`Нейросети читают сайты и ищут директоров. Робот тратит на них не больше ${formatUsd(today.daily_usd_limit)} в день и ${formatUsd(month.monthly_usd_limit)} в месяц.`}
          />
        </div>
        <DottedProgress value={dayPercent} fillClassName={meterFill(dayPercent)} className="h-6" aria-hidden="true" />
        <div className="flex flex-col gap-1">
          <Row label="За месяц">
            {formatUsd(month.spent_usd)} из {formatUsd(month.monthly_usd_limit)}
          </Row>
          <DottedProgress value={monthPercent} fillClassName={meterFill(monthPercent)} className="h-3" aria-hidden="true" />
        </div>
        <Row label="Остаток на ключе">
          {hasRemaining ? (
            <>
              <span className={cn(amountOf(remaining) <= 0 && "text-error-base")} data-slot="key-remaining">
                {formatUsd(remaining)}
              </span>
              {hasLimit && <span className="text-text-sub-600">из {formatUsd(key.limit_usd)}</span>}
            </>
          ) : (
            "—"
          )}
        </Row>
        <Row label="Извлечение">{overview.models.extract ? <ModelBadge model={overview.models.extract} /> : "выключен"}</Row>
        <Row label="Поиск">{overview.models.search ? <ModelBadge model={overview.models.search} /> : "выключен"}</Row>
        <ButtonRoot variant="neutral" mode="stroke" size="xsmall" className="self-start" onClick={() => setComparing(true)}>
          <ButtonIcon as={ChartBarBig} />
          Сравнение моделей
        </ButtonRoot>
      </div>
      <ModelComparisonDialog open={comparing} onOpenChange={setComparing} models={overview.models} />
    </DashboardCard>
  );
}
