import { formatNumber, formatRelativeDay } from "../../lib/format";
import type { ImportRun } from "../../lib/records";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { canApplyFromHistory, foldHistory, historyStatus } from "./importMachine";
import { useImports } from "./queries";

// Every load so far, newest first; a checked run that was never applied can
// be applied from here inside the shell.
export function ImportHistory({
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
  // A failure stays drawn while the history is asked again.
  const [failure] = useHeldFailures([imports]);
  return (
    <Card className="flex flex-col gap-2">
      <CardHeader className="h-auto">
        <h2 className="text-label-md text-text-strong-950">История</h2>
      </CardHeader>
      {!rows && failure ? (
        <QueryFailure
          variant="ghost"
          size="sm"
          error={failure}
          fallback="История не загрузилась"
          ownSentence={false}
          busy={imports.isFetching}
          onRetry={() => void imports.refetch()}
        />
      ) : !rows ? (
        <div aria-busy="true" className="flex flex-col gap-2">
          {[0, 1, 2, 3].map((i) => (
            <Skeleton key={i} delay={i * 60} className="h-12 w-full" />
          ))}
        </div>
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
                        <ButtonRoot size="xxsmall" mode="stroke" variant="neutral" busy={busy} onClick={() => onApply(row.run)}>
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
