import { useVirtualizer, type Virtualizer } from "@tanstack/react-virtual";
import { CircleAlert, Hourglass, PanelRight, SearchX, WifiOff } from "lucide-react";
import { memo, useEffect, useImperativeHandle, useRef, useState, type MouseEvent, type Ref, type RefObject } from "react";
import { ApiError } from "../../lib/apiError";
import { dash, formatMoneyRub, formatNumber } from "../../lib/format";
import type { Organization } from "../../lib/records";
import { regionLabel } from "../../lib/regions";
import { companyTitle } from "../../lib/titles";
import { enrichmentStateLabels } from "../../lib/vocab";
import { knownState } from "./company/companyCard";
import { ButtonRoot } from "../../frame/kit/Button";
import { Checkbox } from "../../frame/kit/Checkbox";
import { ContactPresenceIcons } from "../../frame/kit/ContactPresenceIcons";
import { EmptyState } from "../../frame/kit/EmptyState";
import { LinkButtonRoot } from "../../frame/kit/LinkButton";
import { QueryFailure } from "../../frame/kit/QueryFailure";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { StatusBadge } from "../../frame/kit/Status";
import { TooltipContent, TooltipRoot, TooltipTrigger } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { rowStride, type TriState } from "./selection";

export const columns =
  "grid grid-cols-[44px_minmax(0,1fr)_150px_18%_104px_112px_64px_128px] xl:grid-cols-[44px_minmax(0,1fr)_196px_22%_104px_112px_88px_156px]";

export type MoreState = "loading" | "failed" | "end" | "more";
export type RegistryVirtualizer = Virtualizer<HTMLDivElement, Element>;

// More rows are asked for once the drawn rows come this close to the end of the loaded ones.
const loadAheadRows = 20;

export interface RegistryTableProps {
  rows: readonly Organization[];
  scrollerRef: RefObject<HTMLDivElement | null>;
  headerRef: Ref<HTMLDivElement>;
  gridRef: Ref<HTMLDivElement>;
  // The page's handle on the virtualizer (the cursor is scrolled into view through it).
  virtualizerRef: Ref<RegistryVirtualizer | null>;
  topReserve: number;
  canLoadMore: boolean;
  onLoadMore: () => void;
  selected: ReadonlySet<number>;
  cursor: number | null;
  headerState: TriState;
  stale: boolean;
  firstLoad: boolean;
  // A failure of the first page, and whether it is being asked again.
  failure: unknown;
  retryingFirst: boolean;
  empty: boolean;
  more: MoreState;
  bottomReserve: number;
  onHeaderToggle: () => void;
  onRowClick: (id: number, event: MouseEvent) => void;
  onRowCheck: (id: number) => void;
  onOpen: (id: number) => void;
  onRetryFirst: () => void;
  onRetryMore: () => void;
  onReset: () => void;
  onGridFocus: (fromKeyboard: boolean) => void;
}

function failureIcon(failure: unknown) {
  if (failure instanceof ApiError && failure.slow) return Hourglass;
  if (failure instanceof ApiError && failure.offline) return WifiOff;
  return CircleAlert;
}

const headCell = "flex items-center px-3 text-label-xs text-text-soft-400";

export function RegistryTable(props: RegistryTableProps) {
  const { rows, selected, cursor, headerState, topReserve, bottomReserve, canLoadMore, onLoadMore } = props;
  const scroller = props.scrollerRef;
  const virtualizer = useVirtualizer({
    count: rows.length > 0 ? rows.length + 1 : 0,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowStride,
    overscan: 10,
    scrollMargin: topReserve,
    scrollPaddingStart: topReserve,
    scrollPaddingEnd: bottomReserve,
    paddingEnd: bottomReserve,
  });
  useImperativeHandle(props.virtualizerRef, () => virtualizer, [virtualizer]);
  const items = virtualizer.getVirtualItems();
  const lastDrawn = items[items.length - 1]?.index ?? -1;
  useEffect(() => {
    if (canLoadMore && lastDrawn >= rows.length - loadAheadRows) onLoadMore();
  }, [canLoadMore, lastDrawn, rows.length, onLoadMore]);
  const showRows = rows.length > 0;
  return (
    <div
      ref={scroller}
      data-slot="registry-scroller"
      className="relative min-h-0 flex-1 overflow-auto"
      style={{ scrollPaddingBottom: props.bottomReserve }}
    >
      <div
        ref={props.gridRef}
        role="grid"
        aria-label="Компании"
        aria-rowcount={rows.length + 1}
        aria-busy={props.stale || props.firstLoad || undefined}
        tabIndex={0}
        data-slot="registry-grid"
        onFocus={(event) => {
          if (event.target === event.currentTarget) props.onGridFocus(event.currentTarget.matches(":focus-visible"));
        }}
        className="relative min-w-[980px] outline-none"
      >
        <div ref={props.headerRef} role="row" className={cn(columns, "sticky top-0 z-10 h-10 rounded-10 bg-bg-weak-50")}>
          <div role="columnheader" className="flex items-center justify-center">
            <Checkbox
              aria-label={headerState === "all" ? "Снять загруженные" : "Выбрать все загруженные"}
              checked={headerState === "all" ? true : headerState === "some" ? "indeterminate" : false}
              disabled={!showRows || props.stale}
              onCheckedChange={props.onHeaderToggle}
            />
          </div>
          <div role="columnheader" className={headCell}>
            Компания
          </div>
          <div role="columnheader" className={headCell}>
            Регион
          </div>
          <div role="columnheader" className={headCell}>
            ОКВЭД
          </div>
          <div role="columnheader" className={cn(headCell, "justify-end")}>
            Сотрудники
          </div>
          <div role="columnheader" className={cn(headCell, "justify-end")}>
            Выручка
          </div>
          <div role="columnheader" className={headCell}>
            Контакты
          </div>
          <div role="columnheader" className={headCell}>
            Статус
          </div>
        </div>
        {props.stale && (
          <div aria-hidden="true" className="absolute inset-x-0 top-10 z-10 h-0.5 overflow-hidden">
            <div className="h-full w-1/3 animate-[shimmer_1.2s_linear_infinite] bg-primary-base" />
          </div>
        )}
        {showRows ? (
          <div
            className={cn("relative mt-3", props.stale && "pointer-events-none opacity-50")}
            style={{ height: virtualizer.getTotalSize() }}
          >
            {items.map((item) => {
              if (item.index >= rows.length) {
                return (
                  <div
                    key="more"
                    role="row"
                    data-slot="registry-more"
                    className="absolute inset-x-0 flex h-12 items-center justify-center gap-2 text-paragraph-sm text-text-sub-600"
                    style={{ transform: `translateY(${item.start - virtualizer.options.scrollMargin}px)` }}
                  >
                    <div role="gridcell" tabIndex={-1} className="flex items-center gap-2 outline-none">
                      {props.more === "loading" && (
                        <>
                          <Spinner /> Загружаю ещё
                        </>
                      )}
                      {props.more === "failed" && (
                        <>
                          Не догрузилось
                          <LinkButtonRoot
                            variant="black"
                            underline
                            onClick={(event) => {
                              // The button gives way to "Загружаю ещё": the keyboard's place stays on the row.
                              event.currentTarget.closest<HTMLElement>("[role=gridcell]")?.focus();
                              props.onRetryMore();
                            }}
                          >
                            Повторить
                          </LinkButtonRoot>
                        </>
                      )}
                      {props.more === "end" && "Больше нет"}
                    </div>
                  </div>
                );
              }
              const row = rows[item.index] as Organization;
              return (
                <Row
                  key={row.id}
                  row={row}
                  index={item.index}
                  top={item.start - virtualizer.options.scrollMargin}
                  chosen={selected.has(row.id)}
                  cursor={cursor === row.id}
                  onClick={props.onRowClick}
                  onCheck={props.onRowCheck}
                  onOpen={props.onOpen}
                />
              );
            })}
          </div>
        ) : props.firstLoad ? (
          <div className="mt-3 flex flex-col gap-1" data-slot="registry-placeholders">
            {Array.from({ length: 12 }, (_, i) => (
              <div key={i} role="row" className={cn(columns, "h-12 items-center")}>
                <div role="gridcell" />
                <div role="gridcell" className="px-3">
                  <Skeleton className="h-4 w-3/4" delay={i * 60} />
                </div>
                <div role="gridcell" className="px-3">
                  <Skeleton className="h-4 w-2/3" delay={i * 60} />
                </div>
                <div role="gridcell" className="px-3">
                  <Skeleton className="h-4 w-2/3" delay={i * 60} />
                </div>
                <div role="gridcell" />
                <div role="gridcell" />
                <div role="gridcell" />
                <div role="gridcell" className="px-3">
                  <Skeleton className="h-5 w-20" delay={i * 60} />
                </div>
              </div>
            ))}
          </div>
        ) : props.failure ? (
          <QueryFailure
            icon={failureIcon(props.failure)}
            error={props.failure}
            fallback="Нет связи с сервером"
            onRetry={props.onRetryFirst}
            busy={props.retryingFirst}
          />
        ) : props.empty ? (
          <EmptyState
            icon={SearchX}
            title="Ничего не нашлось"
            action={
              <ButtonRoot variant="neutral" mode="stroke" size="xsmall" onClick={props.onReset}>
                Сбросить фильтры
              </ButtonRoot>
            }
          />
        ) : null}
      </div>
    </div>
  );
}

interface RowProps {
  row: Organization;
  index: number;
  top: number;
  chosen: boolean;
  cursor: boolean;
  onClick: (id: number, event: MouseEvent) => void;
  onCheck: (id: number) => void;
  onOpen: (id: number) => void;
}

const Row = memo(function Row({ row, index, top, chosen, cursor, onClick, onCheck, onOpen }: RowProps) {
  const title = companyTitle(row);
  const state = knownState(row.enrichment_state);
  const status = enrichmentStateLabels[state];
  const staff = row.latest_staff?.employee_count;
  const revenue = row.latest_finance?.revenue;
  return (
    <div
      role="row"
      aria-rowindex={index + 2}
      aria-selected={chosen}
      data-slot="registry-row"
      data-id={row.id}
      data-cursor={cursor || undefined}
      onMouseDown={(event) => {
        if (event.shiftKey) event.preventDefault();
      }}
      onClick={(event) => {
        if ((event.target as HTMLElement).closest("button")) return;
        onClick(row.id, event);
      }}
      onDoubleClick={(event) => {
        if ((event.target as HTMLElement).closest("button")) return;
        onOpen(row.id);
      }}
      className={cn(
        columns,
        "group absolute inset-x-0 h-12 cursor-default items-center rounded-10 text-paragraph-sm select-none",
        status.row,
        "hover:bg-bg-weak-50",
        chosen && "bg-primary-alpha-10 hover:bg-primary-alpha-10",
        cursor && "ring-2 ring-inset ring-primary-base",
      )}
      style={{ transform: `translateY(${top}px)` }}
    >
      <div role="gridcell" className="relative flex h-full items-center justify-center">
        {chosen && <span aria-hidden="true" className="absolute inset-y-1.5 left-0 w-1 rounded-full bg-primary-base" />}
        <Checkbox
          tabIndex={-1}
          aria-label={chosen ? `Убрать «${title}» из выбора` : `Выбрать «${title}»`}
          checked={chosen}
          onCheckedChange={() => onCheck(row.id)}
        />
      </div>
      <div role="gridcell" className="flex min-w-0 flex-col px-3">
        <TitleCell title={title} full={row.name_full} />
        <span className="truncate text-paragraph-xs text-text-soft-400 tabular-nums">{row.inn ? `ИНН ${row.inn}` : dash}</span>
      </div>
      <div role="gridcell" className="truncate px-3 text-text-sub-600">
        {regionLabel(row.region)}
      </div>
      <div role="gridcell" className="truncate px-3 text-text-sub-600">
        {row.primary_okved ? (
          <>
            <span className="tabular-nums text-text-strong-950">{row.primary_okved.code}</span> {row.primary_okved.name}
          </>
        ) : (
          dash
        )}
      </div>
      <div role="gridcell" className="px-3 text-right tabular-nums">
        {staff === null || staff === undefined ? dash : formatNumber(staff)}
      </div>
      <div role="gridcell" className="px-3 text-right tabular-nums">
        {formatMoneyRub(revenue)}
      </div>
      <div role="gridcell" className="px-3">
        <ContactPresenceIcons mobile={row.contacts_coverage.mobile} email={row.contacts_coverage.email} />
      </div>
      <div role="gridcell" className="flex items-center gap-1.5 px-3">
        <StatusBadge status={status} live={state === "pending"} />
        <button
          type="button"
          tabIndex={-1}
          aria-label="Карточка компании"
          title="Карточка компании"
          onClick={() => onOpen(row.id)}
          className="ml-auto hidden size-6 shrink-0 items-center justify-center rounded-md text-text-sub-600 outline-none group-hover:xl:inline-flex hover:bg-bg-soft-200"
        >
          <PanelRight aria-hidden="true" className="size-4" />
        </button>
      </div>
    </div>
  );
});

// The full name after 450 ms, only when the shown title is cut.
function TitleCell({ title, full }: { title: string; full: string | null }) {
  const [open, setOpen] = useState(false);
  const text = useRef<HTMLSpanElement>(null);
  return (
    <TooltipRoot
      delayDuration={450}
      open={open}
      onOpenChange={(next) => setOpen(next && Boolean(text.current && text.current.scrollWidth > text.current.clientWidth))}
    >
      <TooltipTrigger asChild>
        <span ref={text} className="truncate text-label-sm text-text-strong-950">
          {title}
        </span>
      </TooltipTrigger>
      <TooltipContent>{full ?? title}</TooltipContent>
    </TooltipRoot>
  );
}
