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

export function ArchiveRow({
  lead,
  selected,
  faded,
  onToggle,
}: {
  lead: ArchiveLead;
  selected: boolean;
  faded: boolean;
  onToggle: () => void;
}) {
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
        <div className="text-label-sm wrap-anywhere text-text-strong-950">{client}</div>
        {lead.person_name && lead.company && <div className="text-paragraph-xs wrap-anywhere text-text-sub-600">{lead.company}</div>}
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
