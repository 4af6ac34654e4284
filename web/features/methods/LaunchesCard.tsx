import { ChevronDown, X } from "lucide-react";
import { useLayoutEffect, useRef, useState } from "react";
import { Link } from "react-router";
import { errorText } from "../../lib/apiError";
import { queueCampaign } from "../../lib/apiEndpoints";
import { formatDayMonth, formatEta, formatNumber } from "../../lib/format";
import type { Campaign, MethodCode, OverviewLaunch } from "../../lib/records";
import { useCancelCampaign, usePauseCampaign, useResumeCampaign, useRunStateMutation } from "../../lib/queries/runState";
import { ExportMenu, ExportStatusLine, useDatasetExport } from "../datasets";
import { ButtonRoot } from "../../frame/kit/Button";
import { Card } from "../../frame/kit/Card";
import { Collapsible, CollapsibleContent, CollapsibleTrigger } from "../../frame/kit/Collapsible";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { ConfirmDialog } from "../../frame/kit/ConfirmDialog";
import { SegmentBar } from "../../frame/kit/SegmentBar";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import { Tooltip } from "../../frame/kit/Tooltip";
import { useNow } from "../../frame/kit/useNow";
import { cn } from "../../frame/kit/utils";
import { CardFailure } from "./CardFailure";
import type { LoadFailure } from "./methodModel";
import {
  cancelDescription,
  groupLaunches,
  isLargeLaunchRefusal,
  largeLaunchText,
  launchPeople,
  launchPeopleText,
  launchSegments,
  launchStateBadges,
  shownLaunchName,
} from "./launchRules";

export interface LaunchesCardProps {
  method: MethodCode;
  launches: Campaign[];
  loading: boolean;
  // The launches never came: their failure instead of "no launches".
  failure?: LoadFailure | null;
  launchById: Map<number, OverviewLaunch>;
  datasetNames: Map<number, string>;
  canRun: boolean;
  canStart: boolean;
  hold: boolean;
  className?: string;
}

function StateBadge({ launch }: { launch: Campaign }) {
  const badge = Object.hasOwn(launchStateBadges, launch.state) ? launchStateBadges[launch.state] : undefined;
  return badge ? <StatusBadge tone={badge.tone} label={badge.label} live={badge.live} /> : null;
}

function ActiveRow({ launch, props }: { launch: Campaign; props: LaunchesCardProps }) {
  const name = shownLaunchName(launch.name);
  const datasetName = props.datasetNames.get(launch.dataset_id);
  const overview = props.launchById.get(launch.id);
  const moving = launch.state === "running" || launch.state === "queued";
  const eta = moving && props.canRun && overview?.eta_finish_at ? formatEta(overview.eta_finish_at) : null;
  const pause = usePauseCampaign();
  const resume = useResumeCampaign();
  const cancel = useCancelCampaign();
  const queue = useRunStateMutation((confirmLarge: boolean) => queueCampaign(launch.id, confirmLarge));
  const [failure, setFailure] = useState<string | null>(null);
  const [dialog, setDialog] = useState<"cancel" | "large" | null>(null);
  const [dialogError, setDialogError] = useState<string | null>(null);
  const busy = pause.isPending || resume.isPending || cancel.isPending || queue.isPending;

  // A control pressed here may be replaced once the launch's state changes
  // ("Пауза" by "Продолжить"); the focus it had then goes to what replaced it.
  const row = useRef<HTMLLIElement>(null);
  const followFocus = useRef(false);
  const noteFocus = () => {
    followFocus.current = row.current?.contains(document.activeElement) ?? false;
  };
  useLayoutEffect(() => {
    if (!followFocus.current) return;
    followFocus.current = false;
    const focused = document.activeElement;
    if (focused && focused !== document.body && focused !== document.documentElement) return;
    row.current?.querySelector<HTMLElement>("[data-row-action]")?.focus();
  }, [launch.state]);

  const act = (run: () => Promise<unknown>, what: string) => {
    setFailure(null);
    noteFocus();
    run().catch((error: unknown) => {
      followFocus.current = false;
      setFailure(`${what}: ${errorText(error)}`);
    });
  };
  const start = () => {
    setFailure(null);
    noteFocus();
    queue.mutateAsync(false).catch((error: unknown) => {
      if (isLargeLaunchRefusal(error)) {
        setDialogError(null);
        setDialog("large");
      } else setFailure(`Не удалось запустить: ${errorText(error)}`);
    });
  };
  const confirmLarge = () => {
    setDialogError(null);
    queue.mutateAsync(true).then(
      () => setDialog(null),
      (error: unknown) => setDialogError(`Не удалось запустить: ${errorText(error)}`),
    );
  };
  const confirmCancel = () => {
    setDialogError(null);
    cancel.mutateAsync(launch.id).then(
      () => setDialog(null),
      (error: unknown) => setDialogError(`Не удалось отменить: ${errorText(error)}`),
    );
  };
  const people = launchPeopleText(launch, eta);
  const details = [datasetName && datasetName !== name ? datasetName : null, people, eta ? `закончит ${eta}` : null].filter(Boolean);
  const total = launch.progress.jobs_total;
  const showBadge = !(launch.state === "running" && props.hold);

  return (
    <li ref={row} data-slot="launch-row" data-launch-id={launch.id} className="flex flex-col gap-2 py-3">
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <LaunchName datasetId={launch.dataset_id} name={name} />
          <div className="break-words text-paragraph-xs text-text-sub-600">{details.join(" · ")}</div>
        </div>
        {showBadge && <StateBadge launch={launch} />}
        <div className="flex shrink-0 items-center gap-1.5">
          {moving && (
            <ButtonRoot
              variant="neutral"
              mode="stroke"
              size="xxsmall"
              data-row-action=""
              busy={busy}
              onClick={() => act(() => pause.mutateAsync(launch.id), "Не удалось поставить на паузу")}
            >
              Пауза
            </ButtonRoot>
          )}
          {launch.state === "paused" && props.canStart && (
            <ButtonRoot
              variant="neutral"
              mode="stroke"
              size="xxsmall"
              data-row-action=""
              busy={busy}
              onClick={() => act(() => resume.mutateAsync(launch.id), "Не удалось продолжить")}
            >
              Продолжить
            </ButtonRoot>
          )}
          {launch.state === "draft" && props.canStart && (
            <ButtonRoot variant="primary" mode="filled" size="xxsmall" data-row-action="" busy={busy} onClick={start}>
              Запустить
            </ButtonRoot>
          )}
          <Tooltip content="Отменить запуск">
            <CompactButtonRoot
              variant="ghost"
              size="medium"
              aria-label="Отменить запуск"
              data-row-action=""
              disabled={busy}
              onClick={() => {
                setDialogError(null);
                setDialog("cancel");
              }}
            >
              <CompactButtonIcon as={X} />
            </CompactButtonRoot>
          </Tooltip>
        </div>
      </div>
      {launch.expanded && total > 0 && (
        <div className="flex items-center gap-3">
          <SegmentBar segments={launchSegments(launch.progress)} total={total} className="flex-1" />
          <span className="shrink-0 text-paragraph-xs text-text-sub-600 tabular-nums">
            {`${formatNumber(launch.progress.done_count)} из ${formatNumber(total)}`}
          </span>
        </div>
      )}
      {failure && dialog === null && (
        <p role="status" className="text-paragraph-xs text-error-base">
          {failure}
        </p>
      )}
      <ConfirmDialog
        open={dialog === "cancel"}
        onOpenChange={(open) => !open && setDialog(null)}
        title={`Отменить «${name}»?`}
        description={cancelDescription(launch)}
        error={dialogError}
        confirmLabel="Отменить запуск"
        cancelLabel="Не отменять"
        destructive
        busy={cancel.isPending}
        onConfirm={confirmCancel}
      />
      <ConfirmDialog
        open={dialog === "large"}
        onOpenChange={(open) => !open && setDialog(null)}
        title={`Запустить «${name}»?`}
        description={largeLaunchText(launch.estimated_unique_people ?? launchPeople(launch))}
        error={dialogError}
        confirmLabel="Запустить"
        cancelLabel="Не сейчас"
        busy={queue.isPending}
        onConfirm={confirmLarge}
      />
    </li>
  );
}

// A launch row's name: a link to the dataset it runs on.
function LaunchName({ datasetId, name }: { datasetId: number; name: string }) {
  return (
    <Link to={`/bases/detail?id=${datasetId}`} className="block break-words text-label-sm text-text-strong-950 hover:underline">
      {name}
    </Link>
  );
}

function RecentRow({ launch }: { launch: Campaign }) {
  const name = shownLaunchName(launch.name);
  const total = launch.progress.jobs_total || (launch.estimated_unique_people ?? 0);
  const exporter = useDatasetExport(launch.dataset_id, name);
  return (
    <li data-slot="launch-row" data-launch-id={launch.id} className="flex flex-col gap-2 py-3">
      <div className="flex items-start gap-3">
        <div className="min-w-0 flex-1">
          <LaunchName datasetId={launch.dataset_id} name={name} />
          <div className="break-words text-paragraph-xs text-text-sub-600">
            {`найдено ${formatNumber(launch.progress.found_count)} из ${formatNumber(total)}`}
          </div>
        </div>
        <StateBadge launch={launch} />
        <ButtonRoot asChild variant="neutral" mode="ghost" size="xxsmall">
          <Link to={`/bases/detail?id=${launch.dataset_id}`}>Открыть базу</Link>
        </ButtonRoot>
        <ExportMenu phase={exporter.phase} onPick={exporter.start} size="xxsmall" />
      </div>
      {total > 0 && <SegmentBar segments={launchSegments(launch.progress)} total={total} />}
      <ExportStatusLine phase={exporter.phase} onRetry={exporter.start} />
    </li>
  );
}

function OtherRow({ launch }: { launch: Campaign }) {
  const name = shownLaunchName(launch.name);
  const total = launch.progress.jobs_total;
  const when = formatDayMonth(launch.completed_at ?? launch.created_at);
  const detail = total > 0 ? `${when} · найдено ${formatNumber(launch.progress.found_count)} из ${formatNumber(total)}` : when;
  return (
    <li data-slot="launch-row" data-launch-id={launch.id} className="flex items-center gap-3 py-2.5">
      <div className="min-w-0 flex-1">
        <div className="break-words text-label-sm text-text-strong-950">{name}</div>
        <div className="break-words text-paragraph-xs text-text-sub-600">{detail}</div>
      </div>
      {total > 0 && <SegmentBar segments={launchSegments(launch.progress)} total={total} height={4} className="w-20" />}
      <StateBadge launch={launch} />
    </li>
  );
}

// A finished launch stays among the recent ones for a day; a minute's clock is
// close enough to move it on.
const recentClockMs = 60000;

export function LaunchesCard(props: LaunchesCardProps) {
  const now = useNow(recentClockMs);
  const groups = groupLaunches(props.launches, now.getTime());
  const [openOverride, setOpenOverride] = useState<boolean | null>(null);
  const open = openOverride ?? groups.active.length === 0;
  return (
    <Card data-slot="launches-card" className={cn("flex flex-col", props.className)}>
      <div className="flex items-center justify-between gap-2">
        <div className="flex items-center gap-2">
          <h2 className="text-label-md text-text-strong-950">Запуски</h2>
          <span className="rounded-md bg-bg-weak-50 px-1.5 text-label-xs text-text-sub-600">
            {props.failure || props.loading ? "—" : formatNumber(groups.active.length)}
          </span>
        </div>
        {props.canStart && (
          <ButtonRoot asChild variant="neutral" mode="stroke" size="xxsmall">
            <Link to={`/registry?method=${props.method}`}>Выбрать компании</Link>
          </ButtonRoot>
        )}
      </div>
      {props.failure ? (
        <CardFailure failure={props.failure} fallback="Запуски не загрузились" />
      ) : props.loading ? (
        <div className="mt-3 flex flex-col gap-3" aria-busy="true">
          <Skeleton className="h-10" />
          <Skeleton className="h-10" delay={100} />
        </div>
      ) : props.launches.length === 0 ? (
        <p className="py-6 text-center text-paragraph-sm text-text-soft-400">Запусков пока нет</p>
      ) : (
        <>
          <ul className="mt-1 divide-y divide-stroke-soft-200">
            {groups.active.map((launch) => (
              <ActiveRow key={launch.id} launch={launch} props={props} />
            ))}
            {groups.recent.map((launch) => (
              <RecentRow key={launch.id} launch={launch} />
            ))}
          </ul>
          {groups.other.length > 0 && (
            <Collapsible open={open} onOpenChange={setOpenOverride}>
              <CollapsibleTrigger className="mt-2 flex w-full items-center gap-1 py-1 text-label-xs text-text-sub-600 outline-none focus-visible:shadow-focus-primary">
                <ChevronDown aria-hidden="true" className={cn("size-4 transition-transform", !open && "-rotate-90")} />
                {`Завершённые · ${formatNumber(groups.other.length)}`}
              </CollapsibleTrigger>
              <CollapsibleContent>
                <ul data-slot="finished-launches" className="divide-y divide-stroke-soft-200">
                  {groups.other.map((launch) => (
                    <OtherRow key={launch.id} launch={launch} />
                  ))}
                </ul>
              </CollapsibleContent>
            </Collapsible>
          )}
        </>
      )}
    </Card>
  );
}
