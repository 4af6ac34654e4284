import { type ReactNode } from "react";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { cn } from "../../frame/kit/utils";
import { giveErrorText, previewHeadline, previewPerCaller, previewSkipped, useStaffPreview } from "../staff";
import { formatNumber } from "../../lib/format";
import type { PackPreview } from "../../lib/records";
import { maxNumbersPerGive } from "../../lib/staffRules";
import { RetryLine } from "./SourceSection";

interface PreviewBoxProps {
  hasSource: boolean;
  datasetTab: boolean;
  preview: ReturnType<typeof useStaffPreview>;
  current: boolean;
  mobileOnly: boolean;
}

export function PreviewBox({ hasSource, datasetTab, preview, current, mobileOnly }: PreviewBoxProps) {
  let body: ReactNode;
  if (!hasSource) {
    body = datasetTab ? "Выберите базу — посчитаю, что уйдёт в работу." : "Выберите сбор — посчитаю, что уйдёт в работу.";
  } else if (!preview.data && preview.isError) {
    body = <RetryLine text={giveErrorText(preview.error, "Не получилось посчитать")} retry={() => void preview.refetch()} />;
  } else if (!preview.data) {
    body = (
      <div aria-label="Считаю" className="flex flex-col gap-2">
        <Skeleton className="h-4 w-3/4" />
        <Skeleton delay={100} className="h-3.5 w-1/2" />
      </div>
    );
  } else {
    body = <PreviewText preview={preview.data} current={current} mobileOnly={mobileOnly} />;
  }
  return (
    <div
      data-slot="give-preview"
      aria-live="polite"
      className="rounded-xl bg-bg-weak-50 p-3 text-paragraph-sm text-text-sub-600 ring-1 ring-inset ring-stroke-soft-200"
    >
      {body}
    </div>
  );
}

function PreviewText({ preview, current, mobileOnly }: { preview: PackPreview; current: boolean; mobileOnly: boolean }) {
  const perCaller = previewPerCaller(preview.per_caller);
  const toPool = preview.per_caller.some((entry) => entry.caller_id === null && entry.count > 0);
  const skipped = previewSkipped(preview, mobileOnly);
  return (
    <div className={cn("flex flex-col gap-1 transition-opacity", !current && "opacity-60")}>
      <div className="flex items-center gap-2 text-label-sm text-text-strong-950">
        <span data-slot="give-preview-headline">{previewHeadline(preview)}</span>
        {!current && <Spinner label="Пересчитываю" />}
      </div>
      {perCaller && preview.will_add > 0 && <p>{`${toPool ? "Сотрудникам потом" : "Кому"}: ${perCaller}`}</p>}
      {skipped && <p>{skipped}</p>}
      {preview.too_many && (
        <p className="text-warning-dark">
          {`Слишком много за раз: выбрано ${formatNumber(preview.selected)}, а за одну выдачу — не больше ${formatNumber(maxNumbersPerGive)}. Сузьте выбор или выдайте частями.`}
        </p>
      )}
    </div>
  );
}
