import { BookText, Send } from "lucide-react";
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
import { toNumber } from "../../frame/kit/toNumber";
import { useClock } from "../../frame/kit/useClock";
import { RollingNumber } from "../../frame/kit/RollingNumber";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { ButtonRoot } from "../../frame/kit/Button";
import { CompactButtonIcon, CompactButtonRoot } from "../../frame/kit/CompactButton";
import { PlayStopButton } from "../../frame/kit/PlayStopButton";
import { ProgressBarRoot } from "../../frame/kit/Progress";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { formatDuration, formatNumber, headsCount } from "../../lib/format";
import { lookupBotHandle } from "../../lib/linkHosts";
import { useOpenBot } from "../../lib/openBot";
import { useOverview, useTelegram, useTelegramSchedule } from "../../lib/queries/runState";
import { companyDisplayName } from "../../lib/titles";
import { telegramPauseText, telegramPhaseLabel } from "../../lib/vocab";
import { isDeliveryUnknown, isSubscriptionReason } from "../../features/methods";
import {
  cardFailureText,
  dukhlessCardLaunches,
  dukhlessStatusLine,
  finishText,
  pendingOver,
  preferred,
  shownPhase,
  type Pending,
} from "./overviewRules";

const failureShownMs = 8000;
const title = "Духлес";

export function DukhlessCard({ className }: { className?: string }) {
  const statusQuery = useTelegram();
  const overview = useOverview();
  const freshness = useDataFreshness([statusQuery, overview]);
  const live = preferred(statusQuery.data?.live, statusQuery.isError, overview.data?.telegram, overview.isError);
  const schedule = useTelegramSchedule();
  const bot = useOpenBot();
  const link = useCardLink("/dyxless", "Открыть Духлес", undefined, title);
  const [pending, setPending] = useState<Pending | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  const phase = shownPhase(pending, live?.phase);
  const labels = telegramPhaseLabel(phase);
  const current = live?.current ?? null;
  const clock = useClock(true, phase === "running" || current ? 1000 : 30000);
  const now = freshness.stale ? new Date(freshness.at) : clock;

  // A start or stop asked for ends once the robot's phase or the clock says so.
  if (pending && live && pendingOver(pending, live.phase, clock.getTime())) setPending(null);
  useEffect(() => {
    if (!pending) return;
    const timer = setTimeout(() => setPending(null), Math.max(0, pending.since + 20000 - Date.now()));
    return () => clearTimeout(timer);
  }, [pending]);
  useEffect(() => {
    if (!failure) return;
    const timer = setTimeout(() => setFailure(null), failureShownMs);
    return () => clearTimeout(timer);
  }, [failure]);

  if (!live) {
    if (freshness.missing) return <MissingDataCard icon={Send} title={title} className={className} />;
    return (
      <DashboardCard icon={Send} title={title} className={className} aria-busy="true">
        <Skeleton className="h-10 w-32" />
        <Skeleton className="mt-3 h-4 w-48" />
      </DashboardCard>
    );
  }

  const launches = dukhlessCardLaunches(overview.data?.launches ?? []);
  const queue = toNumber(live.queue) + toNumber(live.in_flight) + toNumber(live.parked);
  const work = queue > 0 || launches.some((l) => toNumber(l.queued) + toNumber(l.in_flight) > 0);
  const done = launches.reduce((sum, l) => sum + toNumber(l.done), 0);
  const total = launches.reduce((sum, l) => sum + toNumber(l.jobs_total), 0);
  const running = labels.running;
  const spoken = total > 0 ? `Сделано ${formatNumber(done)} из ${formatNumber(total)}` : `В очереди ${headsCount(queue)}`;
  const statusLine = dukhlessStatusLine({
    staleText: freshness.stale ? freshness.text : null,
    work,
    phase,
    live,
    queueText: headsCount(queue),
    now,
  });

  const request = (enable: boolean) => {
    setFailure(null);
    setPending({ kind: enable ? "start" : "stop", from: live.phase, since: Date.now(), settled: false });
    schedule.mutate(enable, {
      onSuccess: () => setPending((p) => (p ? { ...p, settled: true } : p)),
      onError: (error) => {
        setPending(null);
        setFailure(cardFailureText(enable ? "запустить" : "остановить", error));
      },
    });
  };

  const estimate = running && live.eta_finish_at ? finishText(live.eta_finish_at, now) : null;
  const reason = live.pause_reason;
  const problem = phase === "problem" && pending === null;
  const subscription = problem && isSubscriptionReason(reason);

  let notice: { text: string; action?: "bot" | "review" } | null = null;
  if (failure) notice = { text: failure };
  else if (subscription && bot.opened)
    notice = { text: `Подпишитесь и нажмите в боте «Проверить подписку»${bot.showHandle ? ` — ${lookupBotHandle}` : ""}` };
  else if (subscription) notice = { text: telegramPauseText(reason) ?? "Остановлен из-за ошибки", action: "bot" };
  else if (problem && isDeliveryUnknown(reason)) notice = { text: "Неясно, дошёл ли прошлый запрос", action: "review" };
  else if (problem) notice = { text: telegramPauseText(reason) ?? "Остановлен из-за ошибки" };

  const showList = work || current !== null;

  return (
    <DashboardCard icon={Send} title={title} className={cn("relative", cardLinkClass, className)} {...link}>
      <Tooltip content="Журнал">
        <CompactButtonRoot asChild variant="ghost" size="medium" className="absolute top-3 right-3">
          <Link to="/dyxless" aria-label="Журнал Духлеса">
            <CompactButtonIcon as={BookText} />
          </Link>
        </CompactButtonRoot>
      </Tooltip>
      <CardStatusLine name={labels.label} tone={freshness.stale ? "faded" : labels.tone} live={labels.live && !freshness.stale} />
      <div className="mt-2 flex items-end justify-between gap-3">
        <div className="min-w-0">
          <div className="text-title-h4 text-text-strong-950">
            <RollingNumber text={total > 0 ? `${formatNumber(done)}/${formatNumber(total)}` : formatNumber(queue)} />
            <span className="sr-only">{spoken}</span>
          </div>
          <p data-slot="dukhless-status-line" className="mt-1 truncate text-paragraph-sm text-text-sub-600">
            {statusLine}
          </p>
        </div>
        {work || running ? (
          <PlayStopButton
            running={running}
            busy={schedule.isPending}
            disabled={freshness.stale}
            startLabel={live.phase === "problem" ? "Запустить снова" : "Запустить Духлес"}
            stopLabel="Остановить Духлес"
            onClick={() => request(!running)}
          />
        ) : (
          <ButtonRoot asChild variant="neutral" mode="stroke" size="xsmall">
            <Link to="/registry?method=telegram">Выбрать компании</Link>
          </ButtonRoot>
        )}
      </div>

      {showList ? (
        <div className="mt-3 min-h-0 flex-1 overflow-hidden">
          <div className="flex items-center justify-between text-label-xs text-text-soft-400">
            <span>{current ? "Сейчас" : "Очередь"}</span>
            {current && estimate && <span>{estimate}</span>}
          </div>
          <ul className="mt-1 flex flex-col gap-2">
            {current ? (
              <li className="flex items-start gap-2">
                <StatusDot tone="information" live className="mt-1.5" />
                <div className="min-w-0">
                  <div className="truncate text-label-sm text-text-strong-950">{companyDisplayName(current.company_name)}</div>
                  <div className="truncate text-paragraph-xs text-text-sub-600">
                    {[
                      launches.find((l) => l.id === current.campaign_id)?.dataset_name ||
                        launches.find((l) => l.id === current.campaign_id)?.name,
                      `идёт ${formatDuration((now.getTime() - Date.parse(current.started_at)) / 1000)}`,
                    ]
                      .filter(Boolean)
                      .join(" · ")}
                  </div>
                </div>
              </li>
            ) : launches.length > 0 ? (
              launches.map((l) => (
                <li key={l.id} className="min-w-0">
                  <div className="truncate text-label-sm text-text-strong-950">{l.dataset_name || l.name}</div>
                  <div className="truncate text-paragraph-xs text-text-sub-600">
                    {`${formatNumber(l.done)} из ${formatNumber(l.jobs_total)} · ${
                      l.state === "paused" ? "на паузе" : running && l.eta_finish_at ? finishText(l.eta_finish_at, now) : "стоит"
                    }`}
                  </div>
                </li>
              ))
            ) : (
              <li className="min-w-0">
                <div className="text-label-sm text-text-strong-950">{`${headsCount(queue)} в очереди`}</div>
                <div className="text-paragraph-xs text-text-sub-600">{estimate ?? "стоит"}</div>
              </li>
            )}
          </ul>
        </div>
      ) : (
        <div aria-hidden="true" className="flex flex-1 items-center justify-center text-text-disabled-300">
          <Send className="size-16 opacity-40" />
        </div>
      )}

      {notice ? (
        <CardErrorNotice
          className="mt-3"
          text={notice.text}
          action={
            notice.action === "bot" ? (
              <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={bot.openBot}>
                Открыть бота
              </ButtonRoot>
            ) : notice.action === "review" ? (
              <Link to="/control?group=delivery_unknown" className="text-label-xs text-text-strong-950 underline">
                Разобрать
              </Link>
            ) : undefined
          }
        />
      ) : (
        showList && (
          <div className="mt-3">
            <div className="flex justify-between text-paragraph-xs text-text-sub-600">
              <span>За сутки</span>
              <span>{`${formatNumber(live.sent.day)} из ${formatNumber(live.caps.day)}`}</span>
            </div>
            <ProgressBarRoot
              aria-label="Запросов за сутки"
              className="mt-1"
              value={toNumber(live.sent.day)}
              max={Math.max(1, toNumber(live.caps.day))}
              color={toNumber(live.sent.day) >= toNumber(live.caps.day) ? "orange" : "blue"}
            />
          </div>
        )
      )}
    </DashboardCard>
  );
}
