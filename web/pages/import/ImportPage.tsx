import { useQueryClient } from "@tanstack/react-query";
import { Check, FileUp, RotateCw } from "lucide-react";
import { useCallback, useEffect, useReducer, useRef, useState } from "react";
import { applyImport, dryRunImport, getImport, listImports, pickImportFile, stageImportFile } from "../../lib/apiEndpoints";
import { isNativeShell } from "../../lib/bridge";
import { formatNumber, formatRelativeDay } from "../../lib/format";
import { failureTitle } from "../../lib/apiError";
import { queryKeys } from "../../lib/queries/keys";
import { useImports } from "../../lib/queries/reviews";
import type { ImportRun } from "../../lib/records";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { SelectContent, SelectItem, SelectRoot, SelectTrigger, SelectValue } from "../../frame/kit/Select";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { StatCells } from "../../frame/kit/StatCells";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { cn } from "../../frame/kit/utils";
import {
  activeStepNumber,
  canApplyFromHistory,
  confirmApplyText,
  foldHistory,
  historyStatus,
  importReducer,
  runApply,
  runCheck,
  sourceLabels,
  type ImportDeps,
  type ImportStep,
  type SourceCode,
} from "./importMachine";

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function ImportPage() {
  const [inShell, setInShell] = useState<boolean | null>(null);
  useEffect(() => setInShell(isNativeShell()), []);
  const [step, dispatch] = useReducer(importReducer, { kind: "idle" } as ImportStep);
  const [confirming, setConfirming] = useState<ImportRun | null>(null);
  const client = useQueryClient();
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  const deps = useCallback(
    (): ImportDeps => ({
      stage: (file) => stageImportFile(file.path, file.fileName),
      dryRun: (request) => dryRunImport(request),
      apply: (runId, fingerprint) => applyImport(runId, fingerprint),
      getRun: (id) => getImport(id),
      listRuns: () => listImports(),
      sleep,
      now: () => Date.now(),
      alive: () => alive.current,
      dispatch,
      runsChanged: () => void client.invalidateQueries({ queryKey: queryKeys.imports() }),
    }),
    [client],
  );

  // Starts whatever work the step in hand needs.
  const work = (next: ImportStep) => {
    if (next.kind === "checking") void runCheck(next, deps());
    if (next.kind === "applying") void runApply(next, deps());
    if (next.kind === "idle") void pick();
  };

  const pick = async () => {
    try {
      const picked = await pickImportFile();
      if (!alive.current || !picked || typeof picked.path !== "string" || picked.path === "") return;
      const fileName =
        typeof picked.fileName === "string" && picked.fileName !== ""
          ? picked.fileName
          : picked.path.slice(picked.path.lastIndexOf("/") + 1) || picked.path;
      dispatch({ type: "picked", file: { path: picked.path, fileName } });
    } catch (failure) {
      if (alive.current) dispatch({ type: "failed", failure });
    }
  };

  const check = () => {
    if (step.kind !== "picked") return;
    const next = importReducer(step, { type: "check" });
    dispatch({ type: "check" });
    work(next);
  };

  const retry = () => {
    if (step.kind !== "error") return;
    dispatch({ type: "retry" });
    if (step.retry.kind !== "idle") work(step.retry);
    else void pick();
  };

  const confirmApply = () => {
    if (!confirming) return;
    const next = importReducer(step, { type: "apply", run: confirming });
    dispatch({ type: "apply", run: confirming });
    setConfirming(null);
    work(next);
  };

  const busy = step.kind === "checking" || step.kind === "applying";
  const previewRunId = step.kind === "preview" ? step.run.id : null;

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            title="Импорт"
            extra={
              inShell === null ? undefined : inShell ? (
                <Stepper active={activeStepNumber(step)} />
              ) : (
                <span className="text-paragraph-sm text-text-sub-600">Загрузка файлов — в приложении</span>
              )
            }
            action={
              inShell === null ? undefined : (
                <ButtonRoot
                  size="small"
                  mode={step.kind === "idle" ? "filled" : "stroke"}
                  variant={step.kind === "idle" ? "primary" : "neutral"}
                  title="CSV, Excel или SQLite"
                  disabled={!inShell || busy}
                  onClick={() => void pick()}
                >
                  <ButtonIcon as={FileUp} />
                  Выбрать файл
                </ButtonRoot>
              )
            }
          />
        }
      />
      {inShell && step.kind !== "idle" && (
        <Card className="flex flex-col gap-4" data-slot="import-card">
          <CardHeader className="h-auto">
            <h2 className="text-label-md text-text-strong-950">Загрузка файла</h2>
          </CardHeader>
          <StepContent
            step={step}
            onSource={(source) => dispatch({ type: "source", source })}
            onCheck={check}
            onCancel={() => dispatch({ type: "reset" })}
            onApply={(run) => setConfirming(run)}
            onRetry={retry}
          />
        </Card>
      )}
      <ImportHistory inShell={inShell === true} busy={busy} previewRunId={previewRunId} onApply={(run) => setConfirming(run)} />
      <ConfirmDialog
        open={confirming !== null}
        onOpenChange={(open) => {
          if (!open) setConfirming(null);
        }}
        title="Применить к базе?"
        description={confirming ? confirmApplyText(confirming) : undefined}
        confirmLabel="Применить"
        cancelLabel="Не сейчас"
        onConfirm={confirmApply}
      />
    </PageContainer>
  );
}

const stepNames = ["Файл", "Проверка", "Применение"];

function Stepper({ active }: { active: number }) {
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

function StepContent({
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

function ImportHistory({
  inShell,
  busy,
  previewRunId,
  onApply,
}: {
  inShell: boolean;
  busy: boolean;
  previewRunId: number | null;
  onApply: (run: ImportRun) => void;
}) {
  const imports = useImports();
  const rows = imports.data ? foldHistory(imports.data) : null;
  return (
    <Card className="flex flex-col gap-2">
      <CardHeader className="h-auto">
        <h2 className="text-label-md text-text-strong-950">История</h2>
      </CardHeader>
      {!rows && !imports.isError ? (
        <div aria-busy="true" className="flex flex-col gap-2">
          {[0, 1, 2, 3].map((i) => (
            <Skeleton key={i} delay={i * 60} className="h-12 w-full" />
          ))}
        </div>
      ) : !rows ? (
        <EmptyState
          variant="ghost"
          size="sm"
          title={failureTitle(imports.error, "История не загрузилась", { ownSentence: false })}
          action={
            <ButtonRoot size="small" mode="stroke" variant="neutral" disabled={imports.isFetching} onClick={() => void imports.refetch()}>
              <ButtonIcon as={RotateCw} />
              Повторить
            </ButtonRoot>
          }
        />
      ) : rows.length === 0 ? (
        <EmptyState variant="ghost" size="sm" title="Загрузок пока не было" />
      ) : (
        <Table aria-label="История">
          <TableHeader>
            <tr>
              <TableHead>Файл</TableHead>
              <TableHead>Итог</TableHead>
              <TableHead className="text-right">Новые</TableHead>
              <TableHead className="text-right">Обновлено</TableHead>
              <TableHead className="text-right">С ошибками</TableHead>
              <TableHead>Когда</TableHead>
              {inShell && (
                <TableHead>
                  <span className="sr-only">Действие</span>
                </TableHead>
              )}
            </tr>
          </TableHeader>
          <TableBody>
            {rows.map((row) => {
              const status = historyStatus(row);
              const { effective } = row;
              return (
                <TableRow key={row.run.id} data-run-id={row.run.id}>
                  <TableCell className="max-w-[280px] truncate">{row.run.file_name}</TableCell>
                  <TableCell>
                    <StatusBadge tone={status.tone} label={status.label} live={status.live} />
                  </TableCell>
                  <TableCell className="text-right tabular-nums">{formatNumber(effective.new_count)}</TableCell>
                  <TableCell className="text-right tabular-nums">{formatNumber(effective.updated_count)}</TableCell>
                  <TableCell className="text-right tabular-nums">
                    {effective.quarantined_count > 0 ? (
                      <BadgeRoot variant="lighter" color="red">
                        {formatNumber(effective.quarantined_count)}
                      </BadgeRoot>
                    ) : (
                      formatNumber(effective.quarantined_count)
                    )}
                  </TableCell>
                  <TableCell className="whitespace-nowrap text-text-sub-600">
                    {formatRelativeDay(effective.completed_at ?? effective.created_at)}
                  </TableCell>
                  {inShell && (
                    <TableCell className="text-right">
                      {canApplyFromHistory(row) && row.run.id !== previewRunId && (
                        <ButtonRoot size="xxsmall" mode="stroke" variant="neutral" disabled={busy} onClick={() => onApply(row.run)}>
                          Применить
                        </ButtonRoot>
                      )}
                    </TableCell>
                  )}
                </TableRow>
              );
            })}
          </TableBody>
        </Table>
      )}
    </Card>
  );
}
