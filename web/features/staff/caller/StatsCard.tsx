import { type ReactNode } from "react";
import { AnimatedNumber } from "../../../frame/kit/AnimatedNumber";
import { Card, CardTitle } from "../../../frame/kit/Card";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../../frame/kit/SegmentedControl";
import { Skeleton } from "../../../frame/kit/Skeleton";
import { Spinner } from "../../../frame/kit/Spinner";
import { StatusDot } from "../../../frame/kit/Status";
import { Tooltip } from "../../../frame/kit/Tooltip";
import { cn } from "../../../frame/kit/utils";
import { formatCount, formatDayMonth, formatNumber, formatTime, percentOf } from "../../../lib/format";
import type { Caller, CallerStats, StaffPeriod } from "../../../lib/records";
import { missMark, talkMark } from "../touchMarks";
import { formatMinutes, formatSeconds, periodLabels } from "../vocabulary";
import { dayBars } from "./callerPageModel";

interface TileProps {
  label: ReactNode;
  value: ReactNode;
  sub?: ReactNode;
  dot?: boolean;
}

function Tile({ label, value, sub, dot }: TileProps) {
  return (
    <div data-slot="stat-tile" className="flex flex-col gap-1 rounded-xl bg-bg-weak-50 p-3">
      <span className="text-label-xs text-text-sub-600">{label}</span>
      <span className="flex items-center gap-2 text-title-h6 text-text-strong-950 tabular-nums">
        {value}
        {dot && <StatusDot tone="warning" />}
      </span>
      {sub && <span className="text-paragraph-xs text-text-soft-400">{sub}</span>}
    </div>
  );
}

export const count = (value: number) => <AnimatedNumber value={value} />;

export function StatsCard({
  caller,
  stats,
  switching,
  period,
  onPeriod,
}: {
  caller: Caller | undefined;
  stats: CallerStats | undefined;
  switching: boolean;
  period: StaffPeriod;
  onPeriod: (period: StaffPeriod) => void;
}) {
  const periodLabel = periodLabels.find((p) => p.value === period)?.label ?? "";
  let body: ReactNode;
  if (!stats) {
    body = (
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {Array.from({ length: 8 }, (_, i) => (
          <Skeleton key={i} delay={i * 40} className="h-[76px] rounded-xl" />
        ))}
      </div>
    );
  } else if (caller && !caller.bound && stats.calls === 0) {
    body = (
      <p className="text-paragraph-sm text-text-sub-600">Цифры появятся после первого «Старта»: звонки, разговоры, время на номере.</p>
    );
  } else {
    const time =
      period === "today"
        ? stats.first_at && stats.last_at
          ? `с ${formatTime(stats.first_at)} до ${formatTime(stats.last_at)}`
          : "сегодня нажатий ещё не было"
        : `за ${periodLabel.toLowerCase()}`;
    body = (
      <div className={cn("flex flex-col gap-4 transition-opacity", switching && "opacity-60")}>
        <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
          <Tile label="Звонков" value={count(stats.calls)} sub={`номеров открыто: ${formatNumber(stats.revealed)}`} />
          <Tile
            label={`${missMark} Без разговора`}
            value={count(stats.busy + stats.rejected)}
            sub={`занят ${formatNumber(stats.busy)} · сбросил ${formatNumber(stats.rejected)}`}
          />
          <Tile
            label={`${talkMark} Разговоров`}
            value={count(stats.talks)}
            sub={stats.calls > 0 ? `${percentOf(stats.talks, stats.calls)}% звонков` : undefined}
          />
          <Tile
            label="В архив"
            value={count(stats.not_target + stats.not_exists + stats.exhausted)}
            sub={`не целевой ${formatNumber(stats.not_target)} · не существует ${formatNumber(stats.not_exists)} · не дозвонились ${formatNumber(stats.exhausted)}`}
          />
          <Tile label="Пропусков" value={count(stats.skips)} sub="карточек без звонка" />
          <Tile
            label="Возможно, был разговор"
            value={count(stats.possible_talks)}
            dot={stats.possible_talks > 0}
            sub="долго на номере без комментария"
          />
          <Tile label="Средний интервал" value={formatSeconds(stats.avg_interval_s)} sub="между номерами" />
          <Tile label="Время в боте" value={formatMinutes(stats.active_minutes)} sub={time} />
        </div>
        {stats.days.length > 1 && <DayChart days={stats.days} />}
      </div>
    );
  }
  return (
    <Card className="flex flex-col gap-4 p-4" data-slot="caller-stats">
      <CardTitle className="flex-wrap" title="Работа в боте">
        {switching && (
          <span className="flex items-center gap-1.5 text-paragraph-xs text-text-sub-600">
            <Spinner />
            Загружаю
          </span>
        )}
        <SegmentedControlRoot value={period} onValueChange={(value) => onPeriod(value as StaffPeriod)}>
          <SegmentedControlList aria-label="Период" className="w-[260px]">
            {periodLabels.map((p) => (
              <SegmentedControlTrigger key={p.value} value={p.value}>
                {p.label}
              </SegmentedControlTrigger>
            ))}
          </SegmentedControlList>
        </SegmentedControlRoot>
      </CardTitle>
      {body}
    </Card>
  );
}

function DayChart({ days }: { days: CallerStats["days"] }) {
  const bars = dayBars(days);
  const calls = days.reduce((sum, d) => sum + d.calls, 0);
  const talks = days.reduce((sum, d) => sum + d.talks, 0);
  const first = bars[0];
  const last = bars[bars.length - 1];
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-4 text-paragraph-xs text-text-sub-600">
        <span className="text-label-xs text-text-strong-950">По дням</span>
        <span className="inline-flex items-center gap-1.5">
          <span aria-hidden="true" className="size-2 rounded-full bg-information-base" />
          Звонки
        </span>
        <span className="inline-flex items-center gap-1.5">
          <span aria-hidden="true" className="size-2 rounded-full bg-warning-base" />
          Разговоры
        </span>
      </div>
      <div
        role="img"
        aria-label={`По дням: ${formatCount(calls, "звонок", "звонка", "звонков")}, ${formatCount(talks, "разговор", "разговора", "разговоров")}`}
        className="flex h-24 items-end gap-1"
      >
        {bars.map((bar) => (
          <Tooltip
            key={bar.date}
            content={`${formatDayMonth(bar.day)}: ${formatCount(bar.calls, "звонок", "звонка", "звонков")}, ${formatCount(bar.talks, "разговор", "разговора", "разговоров")}`}
          >
            <div className="flex h-full flex-1 items-end">
              {bar.height > 0 && (
                <div
                  className="flex w-full flex-col justify-end overflow-hidden rounded-sm bg-information-base"
                  style={{ height: `${bar.height}%` }}
                >
                  {bar.talkShare > 0 && <div className="w-full bg-warning-base" style={{ height: `${bar.talkShare}%` }} />}
                </div>
              )}
            </div>
          </Tooltip>
        ))}
      </div>
      <div className="flex justify-between text-paragraph-xs text-text-soft-400">
        <span>{first ? formatDayMonth(first.day) : ""}</span>
        <span>{last ? formatDayMonth(last.day) : ""}</span>
      </div>
    </div>
  );
}
