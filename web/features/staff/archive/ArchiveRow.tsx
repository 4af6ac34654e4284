import { memo } from "react";
import { Checkbox } from "../../../frame/kit/Checkbox";
import { TableCell, TableRow } from "../../../frame/kit/Table";
import { cn } from "../../../frame/kit/utils";
import { PhoneChip, ToneBadge, TouchMarks } from "../StaffChips";
import { formatDayMonth } from "../../../lib/format";
import type { ArchiveLead } from "../../../lib/records";
import { archiveReasonLabel, archiveReasonTone } from "../vocabulary";

function clientOf(lead: ArchiveLead): string {
  return lead.person_name ?? lead.company ?? "—";
}

export interface ArchiveRowProps {
  lead: ArchiveLead;
  index: number;
  measure: ((element: Element | null) => void) | undefined;
  selected: boolean;
  faded: boolean;
  onToggle: (id: number) => void;
}

// A long text wraps anywhere and shows three lines at most, the whole of it on hover.
const clamped = "line-clamp-3 wrap-anywhere";

// A row whose client and choice are as they were is not drawn again: the cache keeps the
// client's record, and the page keeps one `onToggle`.
export const ArchiveRow = memo(function ArchiveRow({ lead, index, measure, selected, faded, onToggle: toggle }: ArchiveRowProps) {
  const client = clientOf(lead);
  const marks = typeof lead.marks === "string" ? lead.marks : "";
  const onToggle = () => toggle(lead.lead_id);
  return (
    <TableRow
      ref={measure}
      data-index={index}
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
        <div title={client} className={cn("text-label-sm text-text-strong-950", clamped)}>
          {client}
        </div>
        {lead.person_name && lead.company && (
          <div title={lead.company} className={cn("text-paragraph-xs text-text-sub-600", clamped)}>
            {lead.company}
          </div>
        )}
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
          <span className="line-clamp-2 text-paragraph-xs wrap-anywhere text-text-sub-600">{lead.note}</span>
        ) : (
          <span className="text-text-soft-400">—</span>
        )}
      </TableCell>
      <TableCell>
        <div className="text-paragraph-sm text-text-strong-950">{formatDayMonth(lead.archived_at)}</div>
        {lead.caller_name && (
          <div title={lead.caller_name} className={cn("text-paragraph-xs text-text-sub-600", clamped)}>
            {lead.caller_name}
          </div>
        )}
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
});
