import { doneOf, inWorkOf, methodProgressText, methodTotals, totalsSegments } from "../../lib/methodTotals";
import type { DatasetMethodRow } from "../../lib/records";
import { MethodLabel } from "../methods";
import { Card, CardHeader } from "../../frame/kit/Card";
import { SegmentBar } from "../../frame/kit/SegmentBar";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";

export function DatasetMethodsCard({ rows, loading }: { rows: DatasetMethodRow[]; loading: boolean }) {
  const shown = methodTotals(rows).methods;
  return (
    <Card className="flex flex-col gap-3">
      <CardHeader className="h-auto">
        <h2 className="text-label-md text-text-strong-950">Методы</h2>
      </CardHeader>
      {loading ? (
        <Skeleton className="h-10 w-full" />
      ) : shown.length === 0 ? (
        <p className="text-paragraph-sm text-text-sub-600">Ещё не запускали</p>
      ) : (
        <ul className="flex flex-col gap-3">
          {shown.map(({ row, totals }, index) => {
            const inWork = inWorkOf(row);
            return (
              <li key={`${row.method_code}-${index}`} data-method={row.method_code} className="flex flex-col gap-1.5">
                <div className="flex items-center gap-2 text-label-sm">
                  <MethodLabel code={row.method_code} />
                  {inWork > 0 && <StatusDot tone="information" live />}
                  <span className="ml-auto tabular-nums text-text-sub-600">{methodProgressText(row)}</span>
                </div>
                <SegmentBar height={4} segments={totalsSegments(totals).filter((s) => s.key !== "in_work")} total={doneOf(row) + inWork} />
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}
