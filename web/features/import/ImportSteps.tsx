import { Check } from "lucide-react";
import { formatNumber } from "../../lib/format";
import type { ImportRun } from "../../lib/records";
import { ButtonRoot } from "../../frame/kit/Button";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { SelectContent, SelectItem, SelectRoot, SelectTrigger, SelectValue } from "../../frame/kit/Select";
import { Spinner } from "../../frame/kit/Spinner";
import { StatCells } from "../../frame/kit/StatCells";
import { cn } from "../../frame/kit/utils";
import { sourceLabels, type ImportStep, type SourceCode } from "./importMachine";

// The load in progress: the three steps and what the step in hand shows.

const stepNames = ["Файл", "Проверка", "Применение"];

export function ImportStepper({ active }: { active: number }) {
  return (
    <ol aria-label="Шаги" className="flex items-center gap-3 text-label-sm">
      {stepNames.map((name, i) => {
        const number = i + 1;
        const state = number < active ? "completed" : number === active ? "active" : "pending";
        return (
          <li key={name} data-state={state} aria-current={state === "active" ? "step" : undefined} className="flex items-center gap-1.5">
            <span
              className={cn(
                "flex size-5 items-center justify-center rounded-full text-label-xs",
                state === "completed" && "bg-success-base text-static-white",
                state === "active" && "bg-primary-base text-static-white",
                state === "pending" && "bg-bg-soft-200 text-text-sub-600",
              )}
            >
              {state === "completed" ? <Check aria-hidden="true" className="size-3" /> : number}
            </span>
            <span className={state === "pending" ? "text-text-soft-400" : "text-text-strong-950"}>{name}</span>
          </li>
        );
      })}
    </ol>
  );
}

export function ImportStepContent({
  step,
  onSource,
  onCheck,
  onCancel,
  onApply,
  onRetry,
}: {
  step: ImportStep;
  onSource: (source: SourceCode) => void;
  onCheck: () => void;
  onCancel: () => void;
  onApply: (run: ImportRun) => void;
  onRetry: () => void;
}) {
  switch (step.kind) {
    case "idle":
      return null;
    case "picked":
      return (
        <div className="flex flex-wrap items-center gap-3">
          <span className="min-w-0 flex-1 truncate text-label-sm text-text-strong-950">{step.file.fileName}</span>
          <SelectRoot size="small" value={step.source} onValueChange={(value) => onSource(value as SourceCode)}>
            <SelectTrigger aria-label="Источник" className="w-[200px]">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {(Object.keys(sourceLabels) as SourceCode[]).map((code) => (
                <SelectItem key={code} value={code}>
                  {sourceLabels[code]}
                </SelectItem>
              ))}
            </SelectContent>
          </SelectRoot>
          <ButtonRoot size="small" onClick={onCheck}>
            Проверить
          </ButtonRoot>
          <ButtonRoot size="small" mode="ghost" variant="neutral" onClick={onCancel}>
            Отмена
          </ButtonRoot>
        </div>
      );
    case "checking":
    case "applying":
      return (
        <div role="status" className="flex items-center gap-3 text-paragraph-sm text-text-sub-600">
          <span className="text-label-sm text-text-strong-950">{step.kind === "checking" ? step.file.fileName : step.run.file_name}</span>
          <Spinner />
          {step.kind === "applying"
            ? "Применяю к базе…"
            : step.phase === "upload"
              ? "Отправляю файл на сервер…"
              : "Проверяю — база пока не меняется…"}
        </div>
      );
    case "preview":
      return (
        <div className="flex flex-col gap-4">
          <StatCells
            variant="card"
            cells={[
              { key: "new", label: "Новые", value: formatNumber(step.run.new_count) },
              { key: "updated", label: "Обновятся", value: formatNumber(step.run.updated_count) },
              { key: "duplicates", label: "Дубли", value: formatNumber(step.run.duplicate_count) },
              {
                key: "conflicts",
                label: "Расхождения",
                value: formatNumber(step.run.conflict_count),
                badge: step.run.conflict_count > 0 ? { label: "не попадут", tone: "warning" } : undefined,
              },
              {
                key: "quarantined",
                label: "С ошибками",
                value: formatNumber(step.run.quarantined_count),
                badge: step.run.quarantined_count > 0 ? { label: "не попадут", tone: "error" } : undefined,
              },
            ]}
          />
          <div className="flex flex-wrap items-center gap-3">
            <span className="min-w-0 flex-1 truncate text-label-sm text-text-strong-950">{step.file?.fileName ?? step.run.file_name}</span>
            <ButtonRoot size="small" mode="ghost" variant="neutral" onClick={onCancel}>
              Отмена
            </ButtonRoot>
            <ButtonRoot size="small" onClick={() => onApply(step.run)}>
              Применить
            </ButtonRoot>
          </div>
        </div>
      );
    case "done":
      return (
        <InlineNotice tone="success" action={{ label: "Загрузить ещё", onClick: onCancel }}>
          Готово: добавлено {step.run.new_count}, обновлено {step.run.updated_count}
        </InlineNotice>
      );
    case "error":
      return (
        <InlineNotice tone="error" action={{ label: "Повторить", onClick: onRetry }}>
          {step.message}
        </InlineNotice>
      );
  }
}
