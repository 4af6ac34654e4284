import { ListChecks } from "lucide-react";
import { doneOf, inWorkOf, methodProgressText, methodTotals, totalsSegments } from "../../lib/methodTotals";
import { MethodLabel } from "../methods";
import { Card, CardHeader } from "../../frame/kit/Card";
import { QueryFailure } from "../../frame/kit/QueryFailure";
import { SegmentBar } from "../../frame/kit/SegmentBar";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { loadView, type MethodsLoad } from "./methodsLoad";

export const methodsFailedText = "Методы базы не загрузились";

// The failure of the per-method rows, in either card that draws them.
export function MethodsFailure({ methods }: { methods: MethodsLoad }) {
  return (
    <QueryFailure
      variant="ghost"
      size="sm"
      icon={ListChecks}
      error={methods.failure}
      fallback={methodsFailedText}
      ownSentence={false}
      onRetry={methods.retry}
      busy={methods.retrying}
    />
  );
}

export function DatasetMethodsCard({ methods }: { methods: MethodsLoad }) {
  const view = loadView(methods.rows, methods.failure);
  const shown = methodTotals(methods.rows ?? []).methods;
  return (
    <Card className="flex flex-col gap-3" data-card="methods">
      <CardHeader className="h-auto">
        <h2 className="text-label-md text-text-strong-950">Методы</h2>
      </CardHeader>
      {view === "loading" ? (
        <Skeleton className="h-10 w-full" />
      ) : view === "failed" ? (
        <MethodsFailure methods={methods} />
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
