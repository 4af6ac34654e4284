import { Bot } from "lucide-react";
import { useState } from "react";
import { errorText } from "../../lib/apiError";
import { formatNumber } from "../../lib/format";
import { robotContext, robotStatus } from "./model/robot";
import { orderSources, sourceStatus } from "./model/sources";
import { dot, upperFirst } from "./model/text";
import { usePlacesRobot } from "./queries";
import type { PlacesOverview } from "../../lib/records";
import { CardErrorNotice, DashboardCard } from "../../frame/kit/DashboardCardKit";
import { ButtonRoot } from "../../frame/kit/Button";
import { PlayStopButton } from "../../frame/kit/PlayStopButton";
import { StatusDot } from "../../frame/kit/Status";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { TwoGisIcon, YandexMapsIcon } from "./BrandIcons";

function Counter({ value, label, className }: { value: string; label: string; className?: string }) {
  return (
    <div className="flex min-w-0 flex-col gap-0.5">
      <span className={cn("text-title-h6 text-text-strong-950 tabular-nums", className)}>{value}</span>
      <span className="text-paragraph-xs text-text-sub-600">{label}</span>
    </div>
  );
}

export interface RobotCardProps {
  overview: PlacesOverview;
  now: Date;
  stale: boolean;
  staleWhen: string;
}

export function RobotCard({ overview, now, stale, staleWhen }: RobotCardProps) {
  const robot = usePlacesRobot();
  const [toggleError, setToggleError] = useState<string | null>(null);
  const status = robotStatus(overview.robot, robotContext(overview, now));
  const caption = stale ? upperFirst(staleWhen) : status.caption;
  const targets = overview.targets;
  const found = targets.reduce((sum, t) => sum + t.counts.places, 0);
  const phones = targets.reduce((sum, t) => sum + t.counts.director_phone, 0);
  const sources = orderSources(overview.resources);

  const toggle = () => {
    const start = !status.running;
    setToggleError(null);
    robot.mutate(start, {
      onError: (failure) => setToggleError(`${start ? "Робот не включился" : "Робот не остановился"}: ${errorText(failure)}`),
    });
  };

  return (
    <DashboardCard icon={Bot} title="Робот">
      <div className="flex flex-col gap-4 px-4 pb-4">
        <div className="flex items-center gap-4">
          <PlayStopButton
            running={status.running}
            onClick={toggle}
            busy={robot.isPending}
            disabled={stale}
            startLabel="Работать постоянно"
            stopLabel="Остановить"
          />
          <div className="flex min-w-0 flex-col gap-1">
            <span className="flex items-center gap-2 text-label-md text-text-strong-950" data-slot="robot-status">
              <StatusDot tone={stale ? "faded" : status.tone} live={!stale && status.live} />
              {status.label}
            </span>
            {caption && (
              <Tooltip content={caption}>
                <span data-slot="robot-caption" className="line-clamp-2 text-paragraph-sm text-text-sub-600">
                  {caption}
                </span>
              </Tooltip>
            )}
          </div>
        </div>
        {toggleError && (
          <CardErrorNotice
            text={toggleError}
            action={
              <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={() => setToggleError(null)}>
                Понятно
              </ButtonRoot>
            }
          />
        )}
        <div className="grid grid-cols-3 gap-4">
          <Counter
            value={`${formatNumber(overview.today.places_started)} из ${formatNumber(overview.today.daily_quota)}`}
            label="мест сегодня"
          />
          <Counter value={formatNumber(found)} label="мест найдено" />
          <Counter value={formatNumber(phones)} label="с телефоном директора" className={phones > 0 ? "text-success-base" : undefined} />
        </div>
        <ul aria-label="Источники" className="flex flex-wrap gap-x-4 gap-y-2 border-t border-stroke-soft-200 pt-3">
          {sources.map((source) => {
            const s = sourceStatus(source, now);
            const off = s.tone === "faded";
            const spoken = s.short ? `${s.label}${dot}${s.short}. ${s.note}` : `${s.label}. ${s.note}`;
            return (
              <Tooltip key={source.code} content={s.note}>
                <li
                  data-slot="source"
                  data-code={source.code}
                  aria-label={spoken}
                  tabIndex={0}
                  className="flex items-center gap-1.5 rounded text-paragraph-sm text-text-sub-600 outline-none focus-visible:shadow-focus-primary"
                >
                  <StatusDot tone={stale ? "faded" : s.tone} />
                  {source.code === "yandex" && <YandexMapsIcon className={cn(off && "grayscale opacity-50")} />}
                  {source.code === "twogis" && <TwoGisIcon className={cn(off && "grayscale opacity-50")} />}
                  <span className="text-text-strong-950">{s.label}</span>
                  {s.short && (
                    <span>
                      {dot.trim()} {s.short}
                    </span>
                  )}
                </li>
              </Tooltip>
            );
          })}
        </ul>
      </div>
    </DashboardCard>
  );
}
