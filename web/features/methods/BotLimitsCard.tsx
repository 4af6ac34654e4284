import { toNumber } from "../../frame/kit/toNumber";
import { InfoHint } from "../../frame/kit/DashboardCardKit";
import { RollingNumber } from "../../frame/kit/RollingNumber";
import { useClock } from "../../frame/kit/useClock";
import { formatDuration, formatNumber, formatWhen, secondsUntil } from "../../lib/format";
import type { TelegramLive } from "../../lib/records";
import { Card } from "../../frame/kit/Card";
import { DottedProgress, ProgressBarRoot } from "../../frame/kit/Progress";
import { cn } from "../../frame/kit/utils";
import { countdownText, limitFull, limitShare, showsWeekLine } from "./methodRules";

const meterColour = (full: boolean) => (full ? "bg-warning-base" : "bg-information-base");

function LimitLine({ label, count, cap }: { label: string; count: number; cap: number }) {
  const full = limitFull(count, cap);
  return (
    <div className="flex flex-col gap-1">
      <div className="flex justify-between text-paragraph-xs text-text-sub-600">
        <span>{label}</span>
        <span>{`${formatNumber(count)} из ${formatNumber(cap)}`}</span>
      </div>
      <ProgressBarRoot value={limitShare(count, cap)} color={full ? "orange" : "blue"} aria-label={label} />
    </div>
  );
}

function NextRequest({ live, now }: { live: TelegramLive; now: Date }) {
  if (live.phase === "waiting_limit" && live.next_send_at) return <>{`Продолжит ${formatWhen(live.next_send_at, now)}`}</>;
  if (live.phase !== "running") return null;
  const s = live.next_send_at ? secondsUntil(live.next_send_at, now) : 0;
  if (s >= 3600) return <>{`Следующий запрос через ${formatDuration(s)}`}</>;
  if (s > 0) {
    const clock = countdownText(s);
    return (
      <>
        Следующий запрос через <RollingNumber text={clock} durationMs={320} />
        <span className="sr-only">{clock}</span>
      </>
    );
  }
  return <>{toNumber(live.in_flight) > 0 ? "Ждёт ответ бота…" : "Отправляет запрос…"}</>;
}

export interface BotLimitsCardProps {
  live: TelegramLive | null;
  stale: boolean;
  // The page clock, which the player reads too.
  now: Date;
  className?: string;
}

// The later of two readings of the time.
const later = (a: Date, b: Date) => (a.getTime() >= b.getTime() ? a : b);

// The bot's limits for the Dukhless page. The countdown of a running bot
// needs a clock of its own that ticks every second; otherwise the page clock,
// the player's, tells the time, so both read the same day.
export function BotLimitsCard({ live, stale, now: pageNow, className }: BotLimitsCardProps) {
  const tick = useClock(live?.phase === "running", 1000);
  const now = later(tick, pageNow);
  if (!live) return <Card className={cn("h-full", className)} aria-busy="true" />;
  const day = toNumber(live.sent.day);
  const dayCap = toNumber(live.caps.day);
  const hint = `Бот разрешает ${formatNumber(dayCap)} запросов за любые 24 часа, ${formatNumber(live.caps.hour)} — за любой час и ${formatNumber(live.caps.week)} — за любые 7 дней, не чаще одного в ${formatNumber(live.caps.gap_seconds)} секунд.`;
  const next = !stale && (live.phase === "running" || (live.phase === "waiting_limit" && live.next_send_at));
  return (
    <Card data-slot="bot-limits" className={cn("flex h-full flex-col gap-3", className)}>
      <div className="flex items-center justify-between gap-2">
        <div className="flex items-baseline gap-2">
          <span className="text-title-h6 text-text-strong-950">{`${formatNumber(day)} из ${formatNumber(dayCap)}`}</span>
          <span className="text-paragraph-sm text-text-sub-600">за сутки</span>
        </div>
        <InfoHint label="Лимиты бота" content={hint} />
      </div>
      <DottedProgress value={limitShare(day, dayCap)} className="h-5" fillClassName={meterColour(limitFull(day, dayCap))} />
      <LimitLine label="За час" count={toNumber(live.sent.hour)} cap={toNumber(live.caps.hour)} />
      {showsWeekLine(live) && <LimitLine label="За неделю" count={toNumber(live.sent.week)} cap={toNumber(live.caps.week)} />}
      {next && (
        <p data-slot="next-request" className="mt-auto text-paragraph-sm text-text-sub-600 tabular-nums">
          <NextRequest live={live} now={now} />
        </p>
      )}
    </Card>
  );
}
