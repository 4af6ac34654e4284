import { Fragment, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useSearchParams } from "react-router";
import {
  archiveReasons,
  ArchiveRow,
  archiveTotal,
  headerBoxState,
  SelectionBar,
  staffHref,
  toggleAllShown,
  toggleSelected,
  useStaffArchive,
} from "../../features/staff";
import { useGivePack } from "../../features/givePack";
import { Card } from "../../frame/kit/Card";
import { Checkbox } from "../../frame/kit/Checkbox";
import { EmptyState } from "../../frame/kit/EmptyState";
import { QueryFailure, useKnownFailure } from "../../frame/kit/QueryFailure";
import { PageContainer, PageToolbar } from "../../frame/kit/Page";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../frame/kit/SegmentedControl";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Table, TableBody, TableCell, TableGap, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { ToastHost, useNotify } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { useVirtualRows } from "../../frame/kit/VirtualRows";
import { formatNumber } from "../../lib/format";
import { queryKeys } from "../../lib/queries/keys";
import type { ArchiveLead, ArchiveReason } from "../../lib/records";

const reasonTitles: Record<ArchiveReason, string> = {
  no_answer: "Не дозвонились",
  not_target: "Не целевой",
  not_exists: "Не существует",
  closed: "База закрыта",
};

type ReasonFilter = ArchiveReason | "all";

export function StaffArchivePage() {
  return (
    <ToastHost placement="bottom-center">
      <ArchivePage />
    </ToastHost>
  );
}

function ArchivePage() {
  const [params] = useSearchParams();
  const [reason, setReason] = useState<ReasonFilter>("all");
  const [due, setDue] = useState(() => params.get("due") === "1");
  const [selected, setSelected] = useState<readonly number[]>([]);
  const filter = { reason: reason === "all" ? null : reason, due };
  const archive = useStaffArchive(filter);
  const failure = useKnownFailure(archive, queryKeys.staffArchive(filter));
  const loading = archive.isPending;
  const give = useGivePack();
  const notify = useNotify();

  const rows = useMemo(() => archive.data?.pages.flatMap((page) => page.items) ?? [], [archive.data]);
  const chosen = useMemo(() => new Set(selected), [selected]);
  const scroller = useRef<HTMLDivElement>(null);
  const keyOf = useCallback((index: number) => rows[index]?.lead_id ?? index, [rows]);
  const drawn = useVirtualRows({ count: loading ? 0 : rows.length, scroller, estimate: 64, keyOf });
  const onToggle = useCallback((id: number) => setSelected((current) => toggleSelected(current, id)), []);
  const counts = archive.data?.pages[0]?.counts;
  const total = archiveTotal(counts);
  const stale = archive.isPlaceholderData;

  const changeReason = (next: ReasonFilter) => {
    setSelected([]);
    setReason(next);
  };
  const changeDue = (next: boolean) => {
    setSelected([]);
    setDue(next);
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      setSelected((current) => (current.length > 0 ? [] : current));
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const returnToWork = () =>
    give.open({
      source: { kind: "archive", lead_ids: [...selected] },
      count: selected.length,
      onDone: () => {
        setSelected([]);
        notify("Клиенты вернулись в работу", { variant: "success" });
      },
    });

  const box = headerBoxState(rows, selected);
  const countText = (value: number | undefined) => (value === undefined ? "" : ` ${formatNumber(value)}`);

  return (
    <PageContainer className="flex flex-col gap-4 pb-24">
      <PageToolbar
        back={{ to: staffHref.console, label: "Сотрудники" }}
        title="Архив"
        filters={
          <div className="flex items-center gap-3">
            <SegmentedControlRoot value={reason} onValueChange={(value) => changeReason(value as ReasonFilter)}>
              <SegmentedControlList aria-label="Причина" className="w-auto auto-cols-auto">
                <SegmentedControlTrigger value="all" className="px-2.5">
                  {`Все${countText(total ?? undefined)}`}
                </SegmentedControlTrigger>
                {archiveReasons.map((code) => (
                  <SegmentedControlTrigger key={code} value={code} className="px-2.5">
                    {`${reasonTitles[code]}${countText(counts?.[code])}`}
                  </SegmentedControlTrigger>
                ))}
              </SegmentedControlList>
            </SegmentedControlRoot>
            <Tooltip content="Клиенты, у которых пришёл срок вернуться в обзвон">
              <button
                type="button"
                aria-pressed={due}
                onClick={() => changeDue(!due)}
                className={cn(
                  "inline-flex h-8 items-center gap-1.5 rounded-lg px-2.5 text-label-sm whitespace-nowrap ring-1 ring-inset ring-stroke-soft-200",
                  "text-text-sub-600 outline-none transition duration-200 ease-out hover:bg-bg-weak-50 focus-visible:shadow-focus-primary",
                  due && "bg-success-lighter text-success-dark ring-success-base",
                )}
              >
                {`Можно вернуть${countText(counts?.due)}`}
              </button>
            </Tooltip>
          </div>
        }
      />
      <Card className="flex flex-col gap-3 p-4">
        <p className="text-paragraph-sm text-text-sub-600">
          Клиенты уходят сюда сами: касания кончились, «не целевой», «не существует» или базу закрыли. Когда приходит срок, архив предлагает
          вернуть их в работу — сотруднику или в общий пул; вернуть можно и раньше: отметьте клиентов галочками.
        </p>
        {failure !== null && !archive.data ? (
          <QueryFailure
            size="sm"
            error={failure}
            fallback="Архив не загрузился"
            busy={archive.isFetching}
            onRetry={() => void archive.refetch()}
          />
        ) : !loading && rows.length === 0 ? (
          <EmptyState
            size="sm"
            title={due ? "Вернуть пока некого" : total === 0 ? "Архив пуст" : "Таких клиентов нет"}
            description={
              due ? "«Не дозвонились» возвращаются через 60 дней, «не целевой» — через 90, «не существует» — через 180." : undefined
            }
          />
        ) : (
          <>
            <Table
              aria-label="Архив"
              className="min-w-[1000px] table-fixed"
              containerRef={scroller}
              containerClassName="max-h-[max(420px,calc(100vh-280px))] overflow-y-auto"
            >
              <colgroup>
                <col style={{ width: 40 }} />
                <col style={{ width: "21%" }} />
                <col style={{ width: 168 }} />
                <col style={{ width: 150 }} />
                <col />
                <col style={{ width: 120 }} />
                <col style={{ width: 132 }} />
              </colgroup>
              <TableHeader className="sticky top-0 z-10">
                <tr>
                  <TableHead>
                    <Checkbox
                      aria-label={box === true ? "Снять выбор" : "Выбрать все показанные"}
                      checked={box}
                      disabled={loading || rows.length === 0}
                      onCheckedChange={() => setSelected((current) => toggleAllShown(rows, current))}
                    />
                  </TableHead>
                  <TableHead>Клиент</TableHead>
                  <TableHead>Номер</TableHead>
                  <TableHead>Причина</TableHead>
                  <TableHead>Заметка</TableHead>
                  <TableHead>В архиве</TableHead>
                  <TableHead>Вернуть</TableHead>
                </tr>
              </TableHeader>
              <TableBody {...drawn.focusHandlers}>
                {loading
                  ? Array.from({ length: 6 }, (_, i) => (
                      <TableRow key={i}>
                        {Array.from({ length: 7 }, (_, j) => (
                          <TableCell key={j}>
                            <Skeleton delay={i * 60} className="h-4" />
                          </TableCell>
                        ))}
                      </TableRow>
                    ))
                  : drawn.slots.map((slot) => {
                      const lead = rows[slot.index] as ArchiveLead;
                      return (
                        <Fragment key={slot.key}>
                          <TableGap height={slot.gapBefore} />
                          <ArchiveRow
                            lead={lead}
                            index={slot.index}
                            measure={drawn.measure}
                            selected={chosen.has(lead.lead_id)}
                            faded={stale}
                            onToggle={onToggle}
                          />
                        </Fragment>
                      );
                    })}
                <TableGap height={drawn.gapAfter} />
              </TableBody>
            </Table>
            {rows.length > 0 && (
              <ShowMoreFooter
                size="small"
                more={archive.hasNextPage}
                loading={archive.isFetchingNextPage}
                onMore={() => void archive.fetchNextPage()}
              >
                <span>{`Показано ${formatNumber(rows.length)}`}</span>
              </ShowMoreFooter>
            )}
          </>
        )}
      </Card>
      <SelectionBar count={selected.length} onReturn={returnToWork} onClear={() => setSelected([])} />
    </PageContainer>
  );
}
