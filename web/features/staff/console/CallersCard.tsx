import { ChevronRight } from "lucide-react";
import { Fragment, memo, useCallback, useRef } from "react";
import { Link, useNavigate } from "react-router";
import { InfoHint } from "../../../frame/kit/DashboardCardKit";
import { BadgeRoot } from "../../../frame/kit/Badge";
import { ButtonRoot } from "../../../frame/kit/Button";
import { Card, CardTitle } from "../../../frame/kit/Card";
import { EmptyState } from "../../../frame/kit/EmptyState";
import { Table, TableBody, TableCell, TableGap, TableHead, TableHeader, TableRow } from "../../../frame/kit/Table";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { cn } from "../../../frame/kit/utils";
import { QueryFailure, useKnownFailure } from "../../../frame/kit/QueryFailure";
import { callerDisplay, queueText, todayCounts } from "../callerText";
import { staffHref } from "../hrefs";
import { useStaffCallers } from "../queries";
import { CallerStatusBadge, StaffListSkeleton } from "../StaffBits";
import { missMark, talkMark } from "../touchMarks";
import { formatCount, formatNumber } from "../../../lib/format";
import type { Caller } from "../../../lib/records";
import { queryKeys } from "../../../lib/queries/keys";
import { useVirtualRows } from "../../../frame/kit/VirtualRows";

export function CallersCard({ callers, now, onAdd }: { callers: ReturnType<typeof useStaffCallers>; now: Date; onAdd: () => void }) {
  const items = callers.data?.items;
  const failure = useKnownFailure(callers, queryKeys.staffCallers());
  let body;
  if (!items) {
    body =
      failure !== null ? (
        <QueryFailure
          size="sm"
          error={failure}
          fallback="Сотрудники не загрузились"
          busy={callers.isFetching}
          onRetry={() => void callers.refetch()}
        />
      ) : (
        <StaffListSkeleton rows={4} />
      );
  } else if (items.length === 0) {
    body = (
      <EmptyState
        size="sm"
        title="Сотрудников пока нет"
        description="Добавьте сотрудника по @имени в Telegram — бот будет выдавать клиентов по одному, а всю базу сотрудник не увидит."
        action={
          <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={onAdd}>
            Добавить сотрудника
          </ButtonRoot>
        }
      />
    );
  } else {
    body = <CallersTable callers={items} now={now} />;
  }
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="callers-card">
      <CardTitle title="Сотрудники" count={items?.length} />
      {body}
    </Card>
  );
}

// A long list scrolls inside its own box, drawn a window at a time; the header stays on top.
function CallersTable({ callers, now }: { callers: Caller[]; now: Date }) {
  const navigate = useNavigate();
  const box = useRef<HTMLDivElement>(null);
  const keyOf = useCallback((index: number) => callers[index]?.id ?? index, [callers]);
  const rows = useVirtualRows({ count: callers.length, scroller: box, estimate: 64, keyOf });
  const onOpen = useCallback((id: number) => void navigate(staffHref.caller(id)), [navigate]);
  return (
    <Table aria-label="Сотрудники" containerRef={box} containerClassName="max-h-[min(720px,75vh)] overflow-y-auto">
      <TableHeader className="sticky top-0 z-10">
        <tr>
          <TableHead>Сотрудник</TableHead>
          <TableHead>Состояние</TableHead>
          <TableHead>
            <span className="inline-flex items-center gap-1">
              Сегодня
              <InfoHint
                label="Что в колонке «Сегодня»"
                content={`Звонков за сегодня, из них ${missMark} — без разговора (сбросил или занят) и ${talkMark} — разговоров с комментарием.`}
              />
            </span>
          </TableHead>
          <TableHead>В работе</TableHead>
          <TableHead className="w-8">
            <span className="sr-only">Открыть</span>
          </TableHead>
        </tr>
      </TableHeader>
      <TableBody {...rows.focusHandlers}>
        {rows.slots.map((slot) => {
          const caller = callers[slot.index] as Caller;
          return (
            <Fragment key={slot.key}>
              <TableGap height={slot.gapBefore} />
              <CallerRow caller={caller} index={slot.index} measure={rows.measure} now={now} onOpen={onOpen} />
            </Fragment>
          );
        })}
        <TableGap height={rows.gapAfter} />
      </TableBody>
    </Table>
  );
}

interface CallerRowProps {
  caller: Caller;
  index: number;
  measure: ((element: Element | null) => void) | undefined;
  now: Date;
  onOpen: (id: number) => void;
}

// A refresh that leaves a caller as it was leaves the row undrawn: the cache keeps the caller's record.
const CallerRow = memo(function CallerRow({ caller, index, measure, now, onOpen }: CallerRowProps) {
  const display = callerDisplay(caller);
  const counts = todayCounts(caller.today);
  const queue = queueText(caller.queue);
  const quiet = caller.state === "invited" && caller.today.calls === 0;
  return (
    <TableRow
      ref={measure}
      data-index={index}
      data-slot="caller-row"
      className={cn("cursor-pointer hover:bg-bg-weak-50", caller.state === "blocked" && "opacity-60")}
      onClick={(event) => {
        if ((event.target as Element).closest("a, button")) return;
        onOpen(caller.id);
      }}
    >
      <TableCell className="w-full max-w-0">
        <div className="flex min-w-32 items-center gap-2">
          <Link to={staffHref.caller(caller.id)} className="min-w-0 truncate text-label-sm text-text-strong-950 hover:underline">
            {display.name}
          </Link>
          {caller.open_alerts > 0 && (
            <Tooltip content={`Предупреждений: ${caller.open_alerts}`}>
              <BadgeRoot color="red" size="medium" square className="shrink-0">
                <span aria-hidden="true">{formatNumber(caller.open_alerts)}</span>
                <span className="sr-only">{`Предупреждений: ${caller.open_alerts}`}</span>
              </BadgeRoot>
            </Tooltip>
          )}
        </div>
        {display.handle && <div className="truncate text-paragraph-xs text-text-sub-600">{display.handle}</div>}
      </TableCell>
      <TableCell>
        <CallerStatusBadge caller={caller} now={now} />
      </TableCell>
      <TableCell>
        {quiet ? (
          <span className="text-text-soft-400">—</span>
        ) : (
          <span className="inline-flex items-baseline gap-2 tabular-nums">
            <span className="sr-only">
              {`Сегодня ${formatCount(counts.calls, "звонок", "звонка", "звонков")}: ${formatNumber(counts.dropped)} без разговора, ${formatCount(counts.talks, "разговор", "разговора", "разговоров")}`}
            </span>
            <span aria-hidden="true" className="text-label-sm text-text-strong-950">
              {formatNumber(counts.calls)}
            </span>
            <span aria-hidden="true" className="text-paragraph-xs text-text-sub-600">
              {`${missMark} ${formatNumber(counts.dropped)} · ${talkMark} ${formatNumber(counts.talks)}`}
            </span>
          </span>
        )}
      </TableCell>
      <TableCell>
        <div className={cn("text-label-sm tabular-nums", caller.queue.total <= 0 ? "text-text-soft-400" : "text-text-strong-950")}>
          {queue.total}
        </div>
        {queue.now && <div className="text-paragraph-xs text-text-sub-600">{queue.now}</div>}
      </TableCell>
      <TableCell className="w-8 text-text-soft-400">
        <ChevronRight aria-hidden="true" className="size-4" />
      </TableCell>
    </TableRow>
  );
});
