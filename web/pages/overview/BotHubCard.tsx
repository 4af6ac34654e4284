import { FlaskConical } from "lucide-react";
import { useEffect, useState } from "react";
import { Link } from "react-router";
import {
  cardLinkClass,
  CardErrorNotice,
  CardStatusLine,
  DashboardCard,
  MissingDataCard,
  useCardLink,
} from "../../frame/kit/DashboardCardKit";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { ButtonRoot } from "../../frame/kit/Button";
import { PlayStopButton } from "../../frame/kit/PlayStopButton";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { creditsCount, percentOf } from "../../lib/format";
import { useMethods, useOverview, usePauseCampaign, useResumeCampaign } from "../../lib/queries/runState";
import { toNumber } from "../../frame/kit/toNumber";
import { Flask } from "./Flask";
import { botHubCardLaunches, botHubCardStatus, cardFailureText, flaskCaptions, preferred, shownLaunch } from "./overviewRules";

const title = "BotHub";

export function BotHubCard({ className }: { className?: string }) {
  const methods = useMethods();
  const overview = useOverview();
  const freshness = useDataFreshness([methods, overview]);
  const link = useCardLink("/bothub", "Открыть BotHub", undefined, title);
  const pause = usePauseCampaign();
  const resume = useResumeCampaign();
  const [pickedId, setPickedId] = useState<number | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    if (!failure) return;
    const timer = setTimeout(() => setFailure(null), 8000);
    return () => clearTimeout(timer);
  }, [failure]);

  const method = preferred(
    methods.data?.find((m) => m.code === "bothub"),
    methods.isError,
    overview.data?.methods.find((m) => m.code === "bothub"),
    overview.isError,
  );
  if (!method) {
    if (freshness.missing) return <MissingDataCard icon={FlaskConical} title={title} className={className} />;
    return (
      <DashboardCard icon={FlaskConical} title={title} className={className} aria-busy="true">
        <Skeleton className="h-40 w-full" />
      </DashboardCard>
    );
  }

  const launches = botHubCardLaunches(overview.data?.launches ?? []);
  const launch = shownLaunch(launches, pickedId);
  const status = botHubCardStatus(method, launches);
  const progress = launch ? percentOf(toNumber(launch.done), toNumber(launch.jobs_total)) : 0;
  const { caption, sub } = flaskCaptions(method, status, launch, progress);
  const launchRunning = launch?.state === "running" || launch?.state === "queued";
  const busy = pause.isPending || resume.isPending;

  const toggle = () => {
    if (!launch) return;
    setFailure(null);
    const action = launchRunning ? pause : resume;
    action.mutate(launch.id, {
      onError: (error) => setFailure(cardFailureText(launchRunning ? "поставить на паузу" : "продолжить", error)),
    });
  };
  const notice = failure ?? status.problem;

  return (
    <DashboardCard icon={FlaskConical} title={title} className={cn(cardLinkClass, className)} {...link}>
      <div className="flex items-center justify-between gap-2">
        <CardStatusLine
          name={launch ? launch.dataset_name || launch.name : title}
          label={launch || status.live ? status.label : undefined}
          tone={freshness.stale ? "faded" : status.tone}
          live={status.live && !freshness.stale}
        />
        {freshness.stale ? (
          <Tooltip content={freshness.text}>
            <span className="shrink-0 text-label-xs text-text-soft-400">{freshness.when}</span>
          </Tooltip>
        ) : (
          <span title="Баланс BotHub" className="shrink-0 text-label-xs text-text-sub-600">
            {creditsCount(Math.floor(toNumber(method.balance)))}
          </span>
        )}
      </div>
      <div className="relative flex min-h-0 flex-1 items-center justify-center">
        <Flask progress={progress} caption={caption} sub={sub} />
      </div>
      <div className="flex items-center justify-between gap-2">
        {launches.length > 1 ? (
          <div role="group" aria-label="Запуски BotHub" className="flex flex-wrap items-center gap-1.5">
            {launches.map((l, i) => (
              <button
                key={l.id}
                type="button"
                aria-label={`Запуск ${i + 1} из ${launches.length}: ${l.dataset_name || l.name}`}
                aria-pressed={l.id === launch?.id}
                onClick={() => setPickedId(l.id)}
                className="size-2.5 rounded-full bg-bg-soft-200 outline-none aria-pressed:bg-[#9947EB] focus-visible:shadow-focus-primary"
              />
            ))}
          </div>
        ) : (
          <span />
        )}
        {launch ? (
          <PlayStopButton
            compact
            running={launchRunning}
            busy={busy}
            disabled={status.blocked || freshness.stale}
            startLabel="Продолжить запуск"
            stopLabel="Поставить на паузу"
            stopIcon="pause"
            onClick={toggle}
          />
        ) : (
          <ButtonRoot asChild variant="neutral" mode="stroke" size="xsmall">
            <Link to="/registry?method=bothub">Выбрать компании</Link>
          </ButtonRoot>
        )}
      </div>
      {notice && <CardErrorNotice className="mt-3" text={notice} />}
    </DashboardCard>
  );
}
