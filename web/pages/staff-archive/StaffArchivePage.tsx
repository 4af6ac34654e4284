import { AnimatePresence, motion } from "motion/react";
import { useEffect, useMemo, useState } from "react";
import { useSearchParams } from "react-router";
import { usePrefersReducedMotion } from "../../frame/cards/usePrefersReducedMotion";
import { useGivePack } from "../../features/staff/givePack/givePack";
import { AnimatedNumber } from "../../frame/kit/AnimatedNumber";
import { busyLabel, ButtonRoot } from "../../frame/kit/Button";
import { Card } from "../../frame/kit/Card";
import { Checkbox } from "../../frame/kit/Checkbox";
import { EmptyState } from "../../frame/kit/EmptyState";
import { Kbd } from "../../frame/kit/Kbd";
import { PageContainer, PageToolbar } from "../../frame/kit/Page";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../frame/kit/SegmentedControl";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { ToastHost, useNotify } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { PhoneChip, ToneBadge, TouchMarks } from "../../features/staff/StaffChips";
import { errorText } from "../../lib/apiError";
import { formatDayMonth, formatNumber } from "../../lib/format";
import { useStaffArchive } from "../../features/staff/queries";
import type { ArchiveLead, ArchiveReason } from "../../lib/records";
import { staffHref } from "../../features/staff/hrefs";
import { archiveReasonLabel, archiveReasons, archiveReasonTone } from "../../features/staff/vocabulary";
import { archiveTotal, headerBoxState, toggleAllShown, toggleSelected } from "../../features/staff/archive/archiveModel";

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
  const archive = useStaffArchive({ reason: reason === "all" ? null : reason, due });
  const give = useGivePack();
  const notify = useNotify();

  const rows = useMemo(() => archive.data?.pages.flatMap((page) => page.items) ?? [], [archive.data]);
  const counts = archive.data?.pages[0]?.counts;
  const total = archiveTotal(counts);
  const loading = archive.isPending;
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
              <SegmentedControlList aria-label="Причина" className="w-auto">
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
        {archive.isError && !archive.data ? (
          <EmptyState
            size="sm"
            title={errorText(archive.error, "Архив не загрузился")}
            action={
              <ButtonRoot
                variant="neutral"
                mode="stroke"
                size="xsmall"
                disabled={archive.isFetching}
                onClick={() => void archive.refetch()}
              >
                {archive.isFetching ? busyLabel : "Повторить"}
              </ButtonRoot>
            }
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
            <div className="overflow-x-auto">
              <Table aria-label="Архив" className="min-w-[1000px] table-fixed">
                <colgroup>
                  <col style={{ width: 40 }} />
                  <col style={{ width: "21%" }} />
                  <col style={{ width: 168 }} />
                  <col style={{ width: 150 }} />
                  <col />
                  <col style={{ width: 120 }} />
                  <col style={{ width: 132 }} />
                </colgroup>
                <TableHeader>
                  <tr>
                    <TableHead>
                      <Checkbox
                        aria-label={box === true ? "Снять выбор" : "Выбрать все показанные"}
                        checked={box}
                        disabled={loading || rows.length === 0}
                        onCheckedChange={() => setSelected(toggleAllShown(rows, selected))}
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
                <TableBody>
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
                    : rows.map((lead) => (
                        <ArchiveRow
                          key={lead.lead_id}
                          lead={lead}
                          selected={selected.includes(lead.lead_id)}
                          faded={stale}
                          onToggle={() => setSelected((current) => toggleSelected(current, lead.lead_id))}
                        />
                      ))}
                </TableBody>
              </Table>
            </div>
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

function clientOf(lead: ArchiveLead): string {
  return lead.person_name ?? lead.company ?? "—";
}

function ArchiveRow({ lead, selected, faded, onToggle }: { lead: ArchiveLead; selected: boolean; faded: boolean; onToggle: () => void }) {
  const client = clientOf(lead);
  const marks = typeof lead.marks === "string" ? lead.marks : "";
  return (
    <TableRow
      data-slot="archive-row"
      data-selected={selected || undefined}
      className={cn("cursor-pointer hover:bg-bg-weak-50", selected && "bg-primary-alpha-10", faded && "opacity-50")}
      onClick={onToggle}
    >
      <TableCell onClick={(event) => event.stopPropagation()}>
        <Checkbox
          aria-label={selected ? `Убрать «${client}» из выбора` : `Выбрать «${client}»`}
          checked={selected}
          onCheckedChange={onToggle}
        />
      </TableCell>
      <TableCell>
        <div className="truncate text-label-sm text-text-strong-950">{client}</div>
        {lead.person_name && lead.company && <div className="truncate text-paragraph-xs text-text-sub-600">{lead.company}</div>}
      </TableCell>
      <TableCell>
        <PhoneChip phone={lead.phone} kind={lead.phone_kind} />
      </TableCell>
      <TableCell>
        <ToneBadge tone={archiveReasonTone(lead.reason)}>{archiveReasonLabel(lead.reason)}</ToneBadge>
      </TableCell>
      <TableCell>
        {lead.reason === "no_answer" && marks !== "" ? (
          <div className="flex min-w-0 items-center gap-2">
            <TouchMarks marks={marks} limit={marks.length} />
            {lead.note && <span className="truncate text-paragraph-xs text-text-sub-600">{lead.note}</span>}
          </div>
        ) : lead.note ? (
          <span className="line-clamp-2 text-paragraph-xs text-text-sub-600">{lead.note}</span>
        ) : (
          <span className="text-text-soft-400">—</span>
        )}
      </TableCell>
      <TableCell>
        <div className="text-paragraph-sm text-text-strong-950">{formatDayMonth(lead.archived_at)}</div>
        {lead.caller_name && <div className="text-paragraph-xs wrap-anywhere text-text-sub-600">{lead.caller_name}</div>}
      </TableCell>
      <TableCell>
        {lead.due ? (
          <ToneBadge tone="success">можно вернуть</ToneBadge>
        ) : lead.revisit_at ? (
          <span className="text-paragraph-xs text-text-sub-600">{`с ${formatDayMonth(lead.revisit_at)}`}</span>
        ) : (
          <span className="text-paragraph-xs text-text-soft-400">вручную</span>
        )}
      </TableCell>
    </TableRow>
  );
}

function SelectionBar({ count, onReturn, onClear }: { count: number; onReturn: () => void; onClear: () => void }) {
  const reduce = usePrefersReducedMotion();
  const ease = [0.32, 0.72, 0, 1] as const;
  return (
    <AnimatePresence>
      {count > 0 && (
        <motion.div
          data-slot="selection-bar"
          role="toolbar"
          aria-label="Выбранные клиенты"
          initial={{ opacity: 0, y: reduce ? 0 : 12 }}
          animate={{ opacity: 1, y: 0 }}
          exit={{ opacity: 0, y: reduce ? 0 : 8 }}
          transition={{ duration: 0.2, ease }}
          className="fixed bottom-6 left-1/2 z-40 flex items-center gap-3 rounded-2xl bg-bg-strong-950 px-4 py-2.5 text-static-white shadow-regular-md"
          style={{ x: "-50%" }}
        >
          <span className="text-label-sm">
            {"Выбрано "}
            <AnimatedNumber value={count} />
          </span>
          <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={onReturn}>
            Вернуть в работу
          </ButtonRoot>
          <ButtonRoot variant="neutral" mode="ghost" size="xsmall" className="text-static-white" onClick={onClear}>
            Снять
            <Kbd>Esc</Kbd>
          </ButtonRoot>
        </motion.div>
      )}
    </AnimatePresence>
  );
}
