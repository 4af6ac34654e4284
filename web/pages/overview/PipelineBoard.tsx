import { Workflow } from "lucide-react";
import { motion } from "motion/react";
import { useState } from "react";
import { Link } from "react-router";
import { DashboardCard, MissingDataCard, SegmentedToggle } from "../../frame/kit/DashboardCardKit";
import { QueryFailure, useRetry } from "../../frame/kit/QueryFailure";
import { useClock } from "../../frame/kit/useClock";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { useCompanyDrawer } from "../../features/register";
import { ButtonRoot } from "../../frame/kit/Button";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge, StatusDot } from "../../frame/kit/Status";
import { cn } from "../../frame/kit/utils";
import { MethodLabel } from "../../features/methods";
import { formatNumber } from "../../lib/format";
import { usePipeline } from "../../lib/queries/runState";
import type { MethodCode, Pipeline, PipelineColumn, PipelineJob } from "../../lib/records";
import { companyDisplayName } from "../../lib/titles";
import { jobResultLabel, jobStateLabels, type Tone } from "../../lib/vocab";
import { jobTime } from "./overviewRules";
import { usePageNoticeShown } from "./pageNotice";

const title = "Конвейер";
type Filter = "all" | MethodCode;
const filters = [
  { value: "all" as const, label: "Все" },
  { value: "telegram" as const, label: "Духлес" },
  { value: "bothub" as const, label: "BotHub" },
];
const columns: readonly { key: "queued" | "working" | "done"; label: string; tone: Tone }[] = [
  { key: "queued", label: "В очереди", tone: "faded" },
  { key: "working", label: "В работе", tone: "information" },
  { key: "done", label: "Готово", tone: "success" },
];
const inWorkStates = new Set(["running", "answered", "processing"]);
const spring = { type: "spring", stiffness: 420, damping: 38, mass: 0.9 } as const;

function JobCard({ job, fresh, isNew, now }: { job: PipelineJob; fresh: boolean; isNew: boolean; now: Date }) {
  const drawer = useCompanyDrawer();
  const working = inWorkStates.has(job.state);
  const stripe = job.result ? jobResultLabel(job.result).solid : working ? jobStateLabels.running.solid : "bg-transparent";
  const moment = job.result ? job.completed_at : working ? job.updated_at : null;
  const badge = job.result
    ? { status: jobResultLabel(job.result), live: false }
    : working || job.state === "retryable_error"
      ? { status: jobStateLabels[job.state], live: working && fresh }
      : null;
  const body = (
    <>
      <span aria-hidden="true" className={cn("absolute inset-y-0 left-0 w-1 rounded-l-xl", stripe)} />
      <div className="flex items-center justify-between gap-2 text-paragraph-xs text-text-sub-600">
        <MethodLabel code={job.method_code} />
        {moment && <span className="shrink-0">{jobTime(moment, now)}</span>}
      </div>
      <div className="mt-1 line-clamp-2 text-label-sm text-text-strong-950">{companyDisplayName(job.company_name)}</div>
      <div className="mt-1 flex items-center justify-between gap-2">
        <span className="truncate text-paragraph-xs text-text-sub-600">{job.inn ? `ИНН ${job.inn}` : "без ИНН"}</span>
        {badge && <StatusBadge status={badge.status} live={badge.live} />}
      </div>
    </>
  );
  const box =
    "relative block w-full overflow-hidden rounded-xl bg-bg-white-0 p-2.5 pl-3.5 text-left ring-1 ring-inset ring-stroke-soft-200";
  return (
    <motion.li
      layout
      initial={isNew ? { opacity: 0, scale: 0.97 } : false}
      animate={{ opacity: 1, scale: 1 }}
      transition={spring}
      data-slot="pipeline-job"
    >
      {job.organization_id ? (
        <button
          type="button"
          className={cn(box, "outline-none hover:ring-stroke-sub-300 focus-visible:shadow-focus-primary")}
          onClick={() => drawer.open(job.organization_id)}
        >
          {body}
        </button>
      ) : (
        <div className={box}>{body}</div>
      )}
    </motion.li>
  );
}

function Column({
  label,
  tone,
  column,
  fresh,
  seen,
  now,
}: {
  label: string;
  tone: Tone;
  column: PipelineColumn;
  fresh: boolean;
  seen: ReadonlySet<number>;
  now: Date;
}) {
  const more = column.total - column.items.length;
  return (
    <section aria-label={label} className="flex min-h-0 max-w-[300px] min-w-0 flex-1 flex-col">
      <h3 className="flex items-center gap-2 px-1 text-label-xs text-text-sub-600">
        <StatusDot tone={tone} />
        <span>{label}</span>
        <span className="text-text-soft-400">{formatNumber(column.total)}</span>
      </h3>
      {column.items.length === 0 ? (
        <div
          aria-hidden="true"
          className="mt-2 aspect-square w-full max-w-24 self-center rounded-xl border border-dashed border-stroke-sub-300"
        />
      ) : (
        <div className="mt-2 min-h-0 flex-1 overflow-y-auto [mask-image:linear-gradient(to_bottom,black_calc(100%-28px),transparent)]">
          <ul className="flex flex-col gap-2 pb-7">
            {column.items.map((job) => (
              <JobCard key={job.job_id} job={job} fresh={fresh} isNew={!seen.has(job.job_id)} now={now} />
            ))}
            {more > 0 && <li className="px-1 text-paragraph-xs text-text-soft-400">{`ещё ${formatNumber(more)}`}</li>}
          </ul>
        </div>
      )}
    </section>
  );
}

interface SeenJobs {
  data: Pipeline | undefined;
  // The jobs of the answers before `data`, and with it.
  before: ReadonlySet<number>;
  all: ReadonlySet<number>;
}

// The jobs of the earlier answers: a job not among them comes in with a fade.
function useJobsSeenBefore(data: Pipeline | undefined): ReadonlySet<number> {
  const [seen, setSeen] = useState<SeenJobs>(() => ({ data: undefined, before: new Set(), all: new Set() }));
  if (data && data !== seen.data) {
    const all = new Set(seen.all);
    for (const column of [data.queued, data.working, data.done]) for (const job of column.items) all.add(job.job_id);
    setSeen({ data, before: seen.all, all });
  }
  return seen.before;
}

export function PipelineBoard({ className }: { className?: string }) {
  const [filter, setFilter] = useState<Filter>("all");
  const pipeline = usePipeline(filter === "all" ? null : filter);
  const freshness = useDataFreshness(pipeline);
  const now = useClock(true, 30000);
  const data = pipeline.data;
  const seen = useJobsSeenBefore(data);

  const { retry, retrying } = useRetry([pipeline.refetch]);
  const noticeShown = usePageNoticeShown();

  // The page's notice speaks for the overview, the bot and the methods; when
  // only the board's own load failed, the board says so and offers the retry.
  if (!data) {
    if (freshness.missing && noticeShown) return <MissingDataCard icon={Workflow} title={title} className={className} />;
    if (freshness.missing)
      return (
        <DashboardCard icon={Workflow} title={title} className={className}>
          <QueryFailure
            size="sm"
            variant="ghost"
            className="flex-1 justify-center"
            error={freshness.error}
            onRetry={retry}
            busy={retrying}
            fallback="Конвейер не загрузился"
            ownSentence={false}
          />
        </DashboardCard>
      );
    return (
      <DashboardCard icon={Workflow} title={title} className={className} aria-busy="true">
        <Skeleton className="h-full min-h-40 w-full" />
      </DashboardCard>
    );
  }

  const empty = data.queued.total === 0 && data.working.total === 0 && data.done.total === 0;
  const pickLink = filter === "all" ? "/registry" : `/registry?method=${filter}`;
  return (
    <DashboardCard icon={Workflow} title={title} className={cn("relative", className)}>
      <div className={cn("flex min-h-0 flex-1 gap-3 pb-12 transition-opacity", pipeline.isPlaceholderData && "opacity-60")}>
        {columns.map((c) => (
          <Column key={c.key} label={c.label} tone={c.tone} column={data[c.key]} fresh={!freshness.stale} seen={seen} now={now} />
        ))}
      </div>
      {empty && (
        <div className="absolute inset-x-4 bottom-16 mx-auto flex max-w-xs flex-col items-center gap-2 rounded-xl bg-bg-white-0 p-3 text-paragraph-sm shadow-regular-md ring-1 ring-stroke-soft-200">
          <span className="text-text-strong-950">Очередь пуста</span>
          <ButtonRoot asChild variant="neutral" mode="stroke" size="xsmall">
            <Link to={pickLink}>Выбрать компании</Link>
          </ButtonRoot>
        </div>
      )}
      <div className="absolute inset-x-4 bottom-3 flex items-center justify-between gap-2 rounded-xl bg-bg-white-0/90 p-1.5 shadow-regular-xs ring-1 ring-stroke-soft-200 backdrop-blur">
        <SegmentedToggle label="Метод" value={filter} options={filters} onChange={setFilter} />
        {!empty && (
          <ButtonRoot asChild variant="neutral" mode="ghost" size="xsmall">
            <Link to={pickLink}>Выбрать компании</Link>
          </ButtonRoot>
        )}
      </div>
    </DashboardCard>
  );
}
