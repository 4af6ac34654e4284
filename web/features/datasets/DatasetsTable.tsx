import { ArrowRight, Database, Plus } from "lucide-react";
import { Link } from "react-router";
import { formatNumber, formatShortDate } from "../../lib/format";
import { datasetHref } from "../../lib/links";
import { datasetTotals, totalsSegments } from "../../lib/methodTotals";
import type { Dataset, OverviewDataset } from "../../lib/records";
import { MethodIcon } from "../methods";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { IconTile } from "../../frame/kit/IconTile";
import { SegmentBar } from "../../frame/kit/SegmentBar";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { cn } from "../../frame/kit/utils";
import { datasetBadge, noJobsText } from "./basesModel";

export function SelectCompaniesLink({ filled = true }: { filled?: boolean }) {
  return (
    <ButtonRoot asChild size="small" mode={filled ? "filled" : "stroke"}>
      <Link to="/registry">
        <ButtonIcon as={Plus} />
        Выбрать компании
      </Link>
    </ButtonRoot>
  );
}

export function DatasetsLoadingRows() {
  return (
    <div aria-busy="true" className="flex flex-col gap-2 p-2">
      {Array.from({ length: 6 }, (_, i) => (
        <Skeleton key={i} delay={i * 60} className="h-12 w-full" />
      ))}
    </div>
  );
}

export interface DatasetsTableProps {
  datasets: readonly Dataset[];
  // The overview's entry of each dataset it knows.
  overview: ReadonlyMap<number, OverviewDataset>;
  onOpen: (dataset: Dataset) => void;
}

export function DatasetsTable({ datasets, overview, onOpen }: DatasetsTableProps) {
  return (
    <Table aria-label="Базы">
      <TableHeader>
        <tr>
          <TableHead>База</TableHead>
          <TableHead className="text-right">Компаний</TableHead>
          <TableHead className="w-[38%]">Результат</TableHead>
          <TableHead>Создана</TableHead>
          <TableHead>
            <span className="sr-only">Открыть</span>
          </TableHead>
        </tr>
      </TableHeader>
      <TableBody>
        {datasets.map((dataset) => (
          <DatasetRow key={dataset.id} dataset={dataset} entry={overview.get(dataset.id)} onOpen={() => onOpen(dataset)} />
        ))}
      </TableBody>
    </Table>
  );
}

function DatasetRow({ dataset, entry, onOpen }: { dataset: Dataset; entry: OverviewDataset | undefined; onOpen: () => void }) {
  const inWork = entry?.in_work ?? 0;
  const badge = datasetBadge(dataset.state, inWork);
  const lastMethod = entry?.methods[entry.methods.length - 1];
  const totals = entry ? datasetTotals(entry) : null;
  return (
    <TableRow className="cursor-pointer" onClick={onOpen}>
      <TableCell>
        <div className="flex min-w-0 items-center gap-3">
          <IconTile size={32} tone={dataset.state === "ready" && inWork > 0 ? "information" : "neutral"}>
            {lastMethod ? <MethodIcon code={lastMethod} /> : <Database className="size-4" aria-hidden="true" />}
          </IconTile>
          <Link
            to={datasetHref(dataset.id)}
            onClick={(e) => e.stopPropagation()}
            className="min-w-0 truncate text-label-sm text-text-strong-950 hover:underline"
          >
            {dataset.name}
          </Link>
          {badge === "building" && <StatusBadge tone="information" label="Собирается" live />}
          {badge === "failed" && <StatusBadge tone="error" label="Не собралась" />}
          {badge === "working" && <StatusBadge tone="information" label="В работе" live />}
        </div>
      </TableCell>
      <TableCell className="text-right tabular-nums">{formatNumber(dataset.member_count)}</TableCell>
      <TableCell>
        {totals && totals.jobs > 0 ? (
          <div className="flex items-center gap-3">
            <SegmentBar segments={totalsSegments(totals)} total={totals.jobs} className="flex-1" />
            <span title="Найдено" className={cn("tabular-nums", totals.found > 0 ? "text-success-base" : "text-text-soft-400")}>
              {formatNumber(totals.found)}
            </span>
          </div>
        ) : (
          <span className="text-text-soft-400">{noJobsText(entry)}</span>
        )}
      </TableCell>
      <TableCell className="whitespace-nowrap text-text-sub-600">{formatShortDate(dataset.created_at)}</TableCell>
      <TableCell className="w-8">
        <ArrowRight aria-hidden="true" className="size-4 text-text-soft-400" />
      </TableCell>
    </TableRow>
  );
}
