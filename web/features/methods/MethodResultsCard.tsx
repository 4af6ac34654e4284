import { Mail, Phone } from "lucide-react";
import { Fragment } from "react";
import { Link } from "react-router";
import { formatAgo } from "../../lib/format";
import type { PipelineJob } from "../../lib/records";
import { useCompanyDrawer } from "../register";
import { Card } from "../../frame/kit/Card";
import { IconTile } from "../../frame/kit/IconTile";
import { Skeleton } from "../../frame/kit/Skeleton";
import { cn } from "../../frame/kit/utils";
import { CardFailure } from "./CardFailure";
import { jobLabel } from "./journal";
import type { LoadFailure } from "./methodModel";

function kindText(job: PipelineJob): string {
  if (job.result === "phone") return job.has_email ? "Телефон и почта" : "Телефон";
  return "Почта";
}

function ResultItem({ job }: { job: PipelineJob }) {
  const drawer = useCompanyDrawer();
  const phone = job.result === "phone";
  const body = (
    <>
      <IconTile icon={phone ? Phone : Mail} size={32} tone={phone ? "success" : "warning"} />
      <div className="min-w-0 flex-1">
        <div className="break-words text-label-sm text-text-strong-950">{jobLabel(job)}</div>
        {/* Wraps between its parts, never inside the kind or the ИНН. */}
        <div className="text-paragraph-xs text-text-sub-600">
          {[kindText(job), job.inn ? `ИНН ${job.inn}` : null]
            .filter((part): part is string => part !== null)
            .map((part, i) => (
              <Fragment key={part}>
                {i > 0 && " · "}
                <span className="whitespace-nowrap">{part}</span>
              </Fragment>
            ))}
        </div>
      </div>
      <span className="shrink-0 text-paragraph-xs text-text-soft-400">{formatAgo(job.completed_at ?? job.updated_at)}</span>
    </>
  );
  const look = "flex w-full min-w-0 items-center gap-3 rounded-lg p-1.5 text-left";
  return (
    <li>
      {job.organization_id ? (
        <button
          type="button"
          className={cn(look, "outline-none hover:bg-bg-weak-50 focus-visible:shadow-focus-primary")}
          onClick={() => drawer.open(job.organization_id)}
        >
          {body}
        </button>
      ) : (
        <div className={look}>{body}</div>
      )}
    </li>
  );
}

export interface MethodResultsCardProps {
  results: PipelineJob[];
  loading: boolean;
  failure?: LoadFailure | null;
  className?: string;
}

export function MethodResultsCard({ results, loading, failure, className }: MethodResultsCardProps) {
  return (
    <Card data-slot="method-results" className={cn("flex flex-col", className)}>
      <div className="flex items-center justify-between gap-2">
        <h2 className="text-label-md text-text-strong-950">Последние результаты</h2>
        <Link to="/bases" className="text-label-xs text-text-sub-600 hover:underline">
          Все результаты
        </Link>
      </div>
      {failure ? (
        <CardFailure failure={failure} fallback="Результаты не загрузились" />
      ) : loading ? (
        <div className="mt-3 grid gap-2 md:grid-cols-2" aria-busy="true">
          {Array.from({ length: 6 }, (_, i) => (
            <Skeleton key={i} className="h-10" delay={i * 100} />
          ))}
        </div>
      ) : results.length === 0 ? (
        <p className="py-6 text-center text-paragraph-sm text-text-soft-400">Пока ничего не найдено</p>
      ) : (
        <ul className="mt-2 grid gap-1 md:grid-cols-2">
          {results.map((job) => (
            <ResultItem key={job.job_id} job={job} />
          ))}
        </ul>
      )}
    </Card>
  );
}
