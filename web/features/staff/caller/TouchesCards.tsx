import { type ReactNode } from "react";
import { Card, CardTitle } from "../../../frame/kit/Card";
import { EmptyState } from "../../../frame/kit/EmptyState";
import { ShowMoreFooter } from "../../../frame/kit/ShowMore";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../../frame/kit/Table";
import { QueryFailure, useKnownFailure } from "../../../frame/kit/QueryFailure";
import { OutcomeBadge, PhoneChip, ToneBadge, TouchMarks } from "../StaffChips";
import { StaffListSkeleton } from "../StaffBits";
import type { TouchKind } from "../../../lib/apiEndpoints";
import { formatNumber, formatRelativeDay } from "../../../lib/format";
import { useStaffTouches } from "../queries";
import type { CallerTouch } from "../../../lib/records";
import { missMark, talkMark } from "../touchMarks";
import { formatSeconds } from "../vocabulary";
import { queryKeys } from "../../../lib/queries/keys";

// One kind of a caller's touches page by page: loading, failure and empty states, then the list and its footer.
function TouchesFeed({
  id,
  kind,
  failed,
  skeletonRows,
  emptyTitle,
  emptyText,
  children,
}: {
  id: number;
  kind: TouchKind;
  failed: string;
  skeletonRows: number;
  emptyTitle: string;
  emptyText: string;
  children: (items: CallerTouch[]) => ReactNode;
}) {
  const touches = useStaffTouches(id, kind);
  const items = touches.data?.pages.flatMap((page) => page.items);
  const failure = useKnownFailure(touches, queryKeys.staffTouches(id, kind));
  if (!items) {
    return failure !== null ? (
      <QueryFailure size="sm" error={failure} fallback={failed} busy={touches.isFetching} onRetry={() => void touches.refetch()} />
    ) : (
      <StaffListSkeleton rows={skeletonRows} />
    );
  }
  if (items.length === 0) return <EmptyState size="sm" title={emptyTitle} description={emptyText} />;
  return (
    <>
      {children(items)}
      <ShowMoreFooter
        size="small"
        className="pt-2"
        more={touches.hasNextPage}
        loading={touches.isFetchingNextPage}
        onMore={() => void touches.fetchNextPage()}
      >
        <span>{`Показано ${formatNumber(items.length)}`}</span>
      </ShowMoreFooter>
    </>
  );
}

export function TalksCard({ id, now }: { id: number; now: Date }) {
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="caller-talks">
      <CardTitle className="flex-wrap" title="Разговоры" note="комментарии из бота" />
      <TouchesFeed
        id={id}
        kind="talk"
        failed="Разговоры не загрузились"
        skeletonRows={3}
        emptyTitle="Разговоров пока нет"
        emptyText="Разговор — это комментарий, который сотрудник пишет боту после звонка."
      >
        {(items) => (
          <ul className="flex flex-col divide-y divide-stroke-soft-200">
            {items.map((touch) => (
              <li key={touch.id} className="flex flex-col gap-2 py-3">
                <div className="flex flex-wrap items-center gap-x-2 gap-y-1">
                  <span className="max-w-full min-w-0 truncate text-label-sm text-text-strong-950">
                    {touch.person_name ?? touch.company ?? "—"}
                  </span>
                  {touch.person_name && touch.company && (
                    <span className="max-w-full min-w-0 truncate text-paragraph-xs text-text-sub-600">{touch.company}</span>
                  )}
                  <span className="text-paragraph-xs text-text-soft-400">{formatRelativeDay(touch.at, now)}</span>
                  <span className="ml-auto flex items-center gap-2">
                    <PhoneChip phone={touch.phone} kind={touch.phone_kind} />
                    <TouchMarks marks={touch.marks} limit={touch.max_touches} />
                  </span>
                </div>
                {touch.comment && (
                  <p className="rounded-lg bg-bg-weak-50 px-3 py-2 text-paragraph-sm whitespace-pre-line wrap-anywhere text-text-strong-950">
                    {touch.comment}
                  </p>
                )}
              </li>
            ))}
          </ul>
        )}
      </TouchesFeed>
    </Card>
  );
}

export function TouchesCard({ id, now }: { id: number; now: Date }) {
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="caller-touches">
      <CardTitle className="flex-wrap" title="Касания" note={`${missMark} сбросил или занят · ${talkMark} разговор`} />
      <TouchesFeed
        id={id}
        kind="all"
        failed="Касания не загрузились"
        skeletonRows={4}
        emptyTitle="Касаний пока нет"
        emptyText="Здесь появится каждый звонок: с кем, чем кончился и сколько сотрудник был на номере."
      >
        {(items) => (
          // The number, the outcome and the marks keep one line; the time, the client and the
          // badge wrap, and the space left over goes to the client, so the table fits its card.
          <Table aria-label="Касания">
            <TableHeader>
              <tr>
                <TableHead className="px-2">Когда</TableHead>
                <TableHead className="px-2">Клиент</TableHead>
                <TableHead className="px-2">Номер</TableHead>
                <TableHead className="px-2">Исход</TableHead>
                <TableHead className="px-2">Касания</TableHead>
                <TableHead className="px-2 text-right">На номере</TableHead>
              </tr>
            </TableHeader>
            <TableBody>
              {items.map((touch) => (
                <TableRow key={touch.id}>
                  <TableCell className="px-2 text-paragraph-xs">{formatRelativeDay(touch.at, now)}</TableCell>
                  <TableCell className="px-2">
                    <div className="text-label-sm wrap-anywhere text-text-strong-950">{touch.person_name ?? touch.company ?? "—"}</div>
                    {touch.person_name && touch.company && (
                      <div className="text-paragraph-xs wrap-anywhere text-text-sub-600">{touch.company}</div>
                    )}
                  </TableCell>
                  <TableCell className="px-2">
                    <PhoneChip phone={touch.phone} kind={touch.phone_kind} />
                  </TableCell>
                  <TableCell className="px-2">
                    <OutcomeBadge outcome={touch.outcome} />
                  </TableCell>
                  <TableCell className="px-2">
                    <TouchMarks marks={touch.marks} limit={touch.max_touches} />
                  </TableCell>
                  <TableCell className="px-2 text-right">
                    <div className="flex flex-col items-end gap-1">
                      <span className="whitespace-nowrap tabular-nums">{formatSeconds(touch.time_on_number_s)}</span>
                      {touch.possible_talk && (
                        <ToneBadge tone="warning" className="h-auto min-h-5 py-0.5 text-right leading-4 whitespace-normal">
                          возможно, был разговор
                        </ToneBadge>
                      )}
                    </div>
                  </TableCell>
                </TableRow>
              ))}
            </TableBody>
          </Table>
        )}
      </TouchesFeed>
    </Card>
  );
}
