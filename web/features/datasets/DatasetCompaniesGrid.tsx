import { useVirtualizer } from "@tanstack/react-virtual";
import { memo, useCallback, useRef, useState, type KeyboardEvent } from "react";
import { formatNumber } from "../../lib/format";
import type { Organization } from "../../lib/records";
import { regionLabel } from "../../lib/regions";
import { companyTitle } from "../../lib/titles";
import { enrichmentStateLabel, enrichmentStateLabels } from "../../lib/vocab";
import { ContactPresenceIcons } from "../../frame/kit/ContactPresenceIcons";
import { StatusBadge } from "../../frame/kit/Status";
import { cn } from "../../frame/kit/utils";
import { cursorMove } from "./detailModel";

const rowHeight = 48;
const rowGap = 4;

// The dataset's companies as a keyboard grid: only the rows in view are drawn.
export function DatasetCompaniesGrid({
  list,
  onOpen,
}: {
  list: readonly Organization[];
  onOpen: (company: Organization | undefined) => void;
}) {
  const [cursor, setCursor] = useState(-1);
  const [focused, setFocused] = useState(false);
  const scroller = useRef<HTMLDivElement>(null);
  const virtual = useVirtualizer({
    count: list.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight + rowGap,
    overscan: 8,
  });

  // Rows are drawn afresh only when they scroll in, so clicks go through one
  // stable handler that looks the row up.
  const latest = useRef({ list, onOpen });
  latest.current = { list, onOpen };
  const openRow = useCallback((index: number) => {
    setCursor(index);
    latest.current.onOpen(latest.current.list[index]);
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const move = cursorMove(event, cursor, list.length);
    if (!move) return;
    event.preventDefault();
    if (move.kind === "open") {
      onOpen(list[move.at]);
      return;
    }
    setCursor(move.to);
    virtual.scrollToIndex(move.to, { align: "auto" });
  };

  return (
    <div
      role="grid"
      aria-label="Компании базы"
      aria-rowcount={list.length + 1}
      tabIndex={0}
      onKeyDown={onKeyDown}
      onFocus={(event) => {
        setFocused(true);
        const at = Math.max(cursor, 0);
        setCursor(at);
        // Reached by keyboard, the framed row shows; a mouse press keeps the list where it is.
        if (event.target === event.currentTarget && event.currentTarget.matches(":focus-visible")) {
          virtual.scrollToIndex(at, { align: "auto" });
        }
      }}
      onBlur={() => setFocused(false)}
      className="rounded-xl outline-none focus-visible:shadow-focus-primary"
    >
      <div
        role="row"
        aria-rowindex={1}
        className="grid grid-cols-[1fr_196px_112px_88px_156px] gap-3 rounded-lg bg-bg-weak-50 px-3 py-2 text-paragraph-sm text-text-sub-600"
      >
        <span role="columnheader">Компания</span>
        <span role="columnheader">Регион</span>
        <span role="columnheader" className="text-right">
          Сотрудники
        </span>
        <span role="columnheader">Контакты</span>
        <span role="columnheader">Статус</span>
      </div>
      <div ref={scroller} data-slot="companies-scroller" className="mt-2 max-h-[560px] overflow-y-auto">
        <div style={{ height: virtual.getTotalSize(), position: "relative" }}>
          {virtual.getVirtualItems().map((item) => {
            const company = list[item.index];
            if (!company) return null;
            return (
              <CompanyRow
                key={company.id}
                company={company}
                index={item.index}
                top={item.start}
                current={focused && item.index === cursor}
                onOpen={openRow}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}

const CompanyRow = memo(function CompanyRow({
  company,
  index,
  top,
  current,
  onOpen,
}: {
  company: Organization;
  index: number;
  top: number;
  current: boolean;
  onOpen: (index: number) => void;
}) {
  const state = enrichmentStateLabel(company.enrichment_state, enrichmentStateLabels.not_searched);
  return (
    <div
      role="row"
      aria-rowindex={index + 2}
      aria-selected={current || undefined}
      data-current={current || undefined}
      onClick={() => onOpen(index)}
      style={{ position: "absolute", top: 0, left: 0, right: 0, height: rowHeight, transform: `translateY(${top}px)` }}
      className={cn(
        "grid cursor-pointer grid-cols-[1fr_196px_112px_88px_156px] items-center gap-3 rounded-lg px-3 text-paragraph-sm",
        "bg-bg-weak-50/40 transition-colors hover:bg-bg-weak-50",
        state.row,
        current && "ring-2 ring-primary-base ring-inset",
      )}
    >
      <span role="gridcell" className="flex min-w-0 flex-col">
        <span className="truncate text-label-sm text-text-strong-950">{companyTitle(company)}</span>
        <span className="truncate text-paragraph-xs text-text-soft-400">{company.inn ? `ИНН ${company.inn}` : "—"}</span>
      </span>
      <span role="gridcell" className="truncate text-text-sub-600">
        {regionLabel(company.region)}
      </span>
      <span role="gridcell" className="text-right tabular-nums text-text-sub-600">
        {formatNumber(company.latest_staff?.employee_count)}
      </span>
      <span role="gridcell">
        <ContactPresenceIcons
          mobile={company.contacts_coverage.mobile}
          email={company.contacts_coverage.email}
          telegram={company.contacts_coverage.telegram}
        />
      </span>
      <span role="gridcell">
        <StatusBadge status={state} live={company.enrichment_state === "pending"} />
      </span>
    </div>
  );
});
