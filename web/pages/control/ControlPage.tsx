import { useQueryClient } from "@tanstack/react-query";
import { Check, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useSearchParams } from "react-router";
import { bulkResolveReviews, resolveReview } from "../../lib/apiEndpoints";
import { errorText } from "../../lib/apiError";
import { formatAgo, formatNumber } from "../../lib/format";
import { methodName } from "../../lib/methodTotals";
import { queryKeys } from "../../lib/queries/keys";
import { useReviews, useReviewsSummary } from "../../lib/queries/reviews";
import type { ReviewItem } from "../../lib/records";
import { companyTitle } from "../../lib/titles";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card } from "../../frame/kit/Card";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { QueryFailure, useHeldFailures, useRetry } from "../../frame/kit/QueryFailure";
import { ShowMoreButton } from "../../frame/kit/ShowMore";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { useNow } from "../../frame/kit/useNow";
import { cn } from "../../frame/kit/utils";
import { closeAllText, groupReviews, initialGroup, withoutItem, type ReviewGroup, type ReviewGroupKey } from "./reviewModel";

export function ControlPage() {
  const summary = useReviewsSummary();
  const [params] = useSearchParams();
  // The address names a group once, when the page opens.
  const [asked] = useState(() => params.get("group"));
  const [chosen, setChosen] = useState<ReviewGroupKey | null>(null);
  const groups = groupReviews(summary.data?.groups);
  const shown = groups.find((g) => g.key === chosen) ?? groups.find((g) => g.key === initialGroup(groups, asked)) ?? null;
  const openItems = summary.data?.open_items ?? 0;
  // Held while it is asked again, so the failure does not turn into placeholders meanwhile.
  const [summaryError] = useHeldFailures([summary]);
  const { retry, retrying } = useRetry([summary.refetch]);

  let body;
  if (!summary.data && summaryError !== null) {
    body = (
      <QueryFailure
        variant="card"
        error={summaryError}
        fallback="Список не загрузился"
        ownSentence={false}
        busy={retrying}
        onRetry={retry}
      />
    );
  } else if (!summary.data) {
    body = <Skeleton className="h-64 w-full rounded-2xl" />;
  } else if (groups.length === 0) {
    body = <EmptyState variant="card" icon={Check} title="Всё разобрано" />;
  } else {
    body = (
      <div className="grid gap-4 lg:grid-cols-[340px_1fr] xl:grid-cols-[400px_1fr]">
        <Card className="flex flex-col gap-1 self-start p-2" aria-label="Группы">
          {groups.map((group) => (
            <button
              key={group.key}
              type="button"
              aria-pressed={group.key === shown?.key}
              onClick={() => setChosen(group.key)}
              className={cn(
                "flex flex-col gap-0.5 rounded-xl px-3 py-2.5 text-left transition-colors hover:bg-bg-weak-50",
                "outline-none focus-visible:shadow-focus-primary aria-pressed:bg-bg-weak-50",
              )}
            >
              <span className="flex items-center gap-2 text-label-sm text-text-strong-950">
                <StatusDot tone={group.tone} />
                <span className="min-w-0 flex-1 truncate">{group.title}</span>
                <span className="tabular-nums text-text-sub-600">{formatNumber(group.count)}</span>
              </span>
              <span className="pl-4 text-paragraph-xs text-text-soft-400">{group.hint}</span>
            </button>
          ))}
        </Card>
        {shown && <GroupPanel key={shown.key} group={shown} />}
      </div>
    );
  }

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            title="Под вопросом"
            extra={
              openItems > 0 ? (
                <span data-slot="open-items" className="text-paragraph-sm text-text-sub-600">
                  {formatNumber(openItems)} ждут решения
                </span>
              ) : undefined
            }
          />
        }
      />
      {body}
    </PageContainer>
  );
}

function GroupPanel({ group }: { group: ReviewGroup }) {
  const client = useQueryClient();
  const now = useNow(60000);
  const [busyId, setBusyId] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // The row whose «Принять» takes the focus once the panel has drawn its answer.
  const focusTo = useRef<number | null>(null);
  const [closing, setClosing] = useState(false);
  const [closingBusy, setClosingBusy] = useState(false);
  const [closeError, setCloseError] = useState<string | null>(null);
  const panel = useRef<HTMLDivElement>(null);

  useLayoutEffect(() => {
    if (focusTo.current === null) return;
    panel.current?.querySelector<HTMLButtonElement>(`[data-review-id="${focusTo.current}"] [data-action="accept"]`)?.focus();
    focusTo.current = null;
  });

  const resolve = async (item: ReviewItem, action: "resolved" | "dismissed") => {
    const row = panel.current?.querySelector(`[data-review-id="${item.id}"]`);
    const hadFocus = row?.contains(document.activeElement) ?? false;
    const rows = [...(panel.current?.querySelectorAll<HTMLElement>("[data-review-id]") ?? [])];
    const at = rows.findIndex((r) => r === row);
    const neighbour = rows[at + 1] ?? rows[at - 1];
    setFailure(null);
    setBusyId(item.id);
    try {
      await resolveReview(item.id, action, action === "resolved" ? "Принято в приложении" : "Отклонено в приложении");
      client.setQueryData(queryKeys.reviews(item.reason_code), (data: Parameters<typeof withoutItem>[0]) => withoutItem(data, item.id));
      void client.invalidateQueries({ queryKey: queryKeys.reviewsSummary() });
      if (hadFocus && neighbour) focusTo.current = Number(neighbour.dataset.reviewId);
    } catch (error) {
      setFailure(`${action === "resolved" ? "Не удалось принять" : "Не удалось отклонить"}: ${errorText(error)}`);
    } finally {
      setBusyId(null);
    }
  };

  const closeAll = async () => {
    setCloseError(null);
    setClosingBusy(true);
    try {
      for (const code of group.codes) {
        await bulkResolveReviews(code, `Закрыто в приложении: ${group.title}`);
      }
      setClosing(false);
    } catch (error) {
      setCloseError(errorText(error));
    } finally {
      setClosingBusy(false);
      void client.invalidateQueries({ queryKey: queryKeys.reviewsSummary() });
      void client.invalidateQueries({ queryKey: [queryKeys.reviews(null)[0]] });
    }
  };

  return (
    <Card ref={panel} className="flex flex-col gap-4" data-slot="review-group">
      <div className="flex items-start gap-3">
        <StatusDot tone={group.tone} className="mt-1.5" />
        <div className="flex min-w-0 flex-1 flex-col gap-0.5">
          <h2 className="text-label-md text-text-strong-950">
            {group.title} <span className="tabular-nums text-text-sub-600">{formatNumber(group.count)}</span>
          </h2>
          <p className="text-paragraph-xs text-text-soft-400">{group.hint}</p>
        </div>
        <ButtonRoot
          size="xsmall"
          mode="stroke"
          variant="neutral"
          onClick={() => {
            setCloseError(null);
            setClosing(true);
          }}
        >
          Закрыть все
        </ButtonRoot>
      </div>
      {failure && <InlineNotice tone="error">{failure}</InlineNotice>}
      {group.codes.map((code) => (
        <CodeSection key={code} code={code} now={now} busyId={busyId} onResolve={(item, action) => void resolve(item, action)} />
      ))}
      <ConfirmDialog
        open={closing}
        onOpenChange={setClosing}
        title={`Закрыть все «${group.title}»?`}
        description={closeAllText(group)}
        error={closeError}
        confirmLabel="Закрыть все"
        cancelLabel="Отмена"
        destructive
        busy={closingBusy}
        onConfirm={() => void closeAll()}
      />
    </Card>
  );
}

function CodeSection({
  code,
  now,
  busyId,
  onResolve,
}: {
  code: string;
  now: Date;
  busyId: number | null;
  onResolve: (item: ReviewItem, action: "resolved" | "dismissed") => void;
}) {
  const reviews = useReviews(code);
  const [held] = useHeldFailures([reviews]);
  const { retry, retrying } = useRetry([reviews.refetch]);
  const pages = reviews.data?.pages;
  const items = pages?.flatMap((p) => p.items) ?? [];
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = reviews;
  // An empty first page with more behind it is skipped at once.
  const firstEmpty = pages?.length === 1 && pages[0]?.items.length === 0;
  useEffect(() => {
    if (firstEmpty && hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [firstEmpty, hasNextPage, isFetchingNextPage, fetchNextPage]);

  return (
    <section
      data-code={code}
      className="flex flex-col gap-2 border-t border-stroke-soft-200 pt-3 first-of-type:border-t-0 first-of-type:pt-0"
    >
      {held !== null && items.length === 0 ? (
        <QueryFailure
          size="sm"
          variant="ghost"
          error={held}
          fallback="Список не загрузился"
          ownSentence={false}
          busy={retrying}
          onRetry={retry}
        />
      ) : reviews.isPending ? (
        <div aria-busy="true" className="flex flex-col gap-1.5">
          {[0, 1, 2, 3, 4].map((i) => (
            <Skeleton key={i} delay={i * 60} className="h-12 w-full" />
          ))}
        </div>
      ) : items.length === 0 && !hasNextPage ? (
        <p className="text-paragraph-sm text-text-sub-600">Всё разобрано</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {items.map((item) => (
            <li
              key={item.id}
              data-review-id={item.id}
              className="group/item flex items-center gap-3 rounded-xl px-3 py-2 transition-colors hover:bg-bg-weak-50 focus-within:bg-bg-weak-50"
            >
              <div className="flex min-w-0 flex-1 flex-col">
                <span className="truncate text-label-sm text-text-strong-950">
                  {item.organization_name ? companyTitle(item.organization_name) : "Компания не указана"}
                </span>
                <span className="truncate text-paragraph-xs text-text-sub-600">
                  {[
                    item.organization_inn ? `ИНН ${item.organization_inn}` : null,
                    methodName(item.method_code),
                    formatAgo(item.created_at, now),
                  ]
                    .filter(Boolean)
                    .join(" · ")}
                </span>
              </div>
              {/* Busy, not disabled, while any row's request runs: the pressed button keeps the focus. */}
              <div
                className={cn(
                  "flex items-center gap-1 opacity-0 transition-opacity group-hover/item:opacity-100 group-focus-within/item:opacity-100",
                  busyId === item.id && "opacity-100",
                )}
              >
                <ButtonRoot
                  size="xxsmall"
                  mode="lighter"
                  data-action="accept"
                  busy={busyId !== null}
                  onClick={() => onResolve(item, "resolved")}
                >
                  <ButtonIcon as={Check} />
                  Принять
                </ButtonRoot>
                <ButtonRoot
                  size="xxsmall"
                  mode="ghost"
                  variant="neutral"
                  busy={busyId !== null}
                  onClick={() => onResolve(item, "dismissed")}
                >
                  <ButtonIcon as={X} />
                  Отклонить
                </ButtonRoot>
              </div>
            </li>
          ))}
        </ul>
      )}
      {hasNextPage && items.length > 0 && (
        <ShowMoreButton className="self-start" loading={isFetchingNextPage} onMore={() => void fetchNextPage()} />
      )}
    </section>
  );
}
