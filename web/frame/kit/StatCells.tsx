import type { ElementType, ReactNode } from "react";
import type { Tone } from "../../lib/vocab";
import { BadgeRoot, type BadgeColor } from "./Badge";
import { Skeleton } from "./Skeleton";
import { StatusDot } from "./Status";
import { Tooltip } from "./Tooltip";
import { cn, focusRing } from "./utils";

export type StatTone = "primary" | "information" | "success" | "warning" | "error" | "faded";

const badgeColor: Record<StatTone, BadgeColor> = {
  primary: "purple",
  information: "blue",
  success: "green",
  warning: "orange",
  error: "red",
  faded: "gray",
};

const dotTone: Record<StatTone, Tone> = {
  primary: "feature",
  information: "information",
  success: "success",
  warning: "warning",
  error: "error",
  faded: "faded",
};

const meterColor: Record<StatTone, string> = {
  primary: "bg-primary-base",
  information: "bg-information-base",
  success: "bg-success-base",
  warning: "bg-warning-base",
  error: "bg-error-base",
  faded: "bg-faded-base",
};

export interface StatMeterSegment {
  tone: StatTone;
  // The share of the cell's width, 0 to 1.
  value: number;
  tooltip?: ReactNode;
}

export interface StatCell {
  key: string;
  label: ReactNode;
  icon?: ElementType;
  badge?: { label: ReactNode; tone: StatTone; live?: boolean };
  value: ReactNode;
  sub?: ReactNode;
  meter?: readonly StatMeterSegment[];
  onClick?: () => void;
  loading?: boolean;
}

export interface StatCellsProps {
  cells: readonly StatCell[];
  variant?: "panel" | "card";
  className?: string;
}

const share = (value: number) => `${Math.min(1, Math.max(0, Number.isFinite(value) ? value : 0)) * 100}%`;

function StatCellBody({ cell }: { cell: StatCell }) {
  const Icon = cell.icon;
  return (
    <>
      <span className="flex min-w-0 items-center gap-1.5 text-label-xs text-text-sub-600">
        {Icon && <Icon aria-hidden="true" className="size-3 shrink-0" />}
        <span className="truncate">{cell.label}</span>
        {cell.badge && (
          <BadgeRoot variant="light" size="medium" color={badgeColor[cell.badge.tone]} className="ml-auto">
            {cell.badge.live && <StatusDot tone={dotTone[cell.badge.tone]} live size={6} />}
            {cell.badge.label}
          </BadgeRoot>
        )}
      </span>
      {cell.loading ? (
        <Skeleton className="h-7 w-16" />
      ) : (
        <span className="flex min-w-0 items-baseline gap-1 truncate">
          <span className="text-title-h6 text-text-strong-950 tabular-nums">{cell.value}</span>
          {cell.sub !== undefined && <span className="text-paragraph-sm text-text-soft-400">{cell.sub}</span>}
        </span>
      )}
      {cell.meter && cell.meter.length > 0 && (
        <span aria-hidden="true" className="absolute inset-x-0 bottom-0 flex h-[3px] bg-bg-soft-200">
          {cell.meter.map((segment, i) => (
            <Tooltip key={i} content={segment.tooltip}>
              <span className={cn("h-full", meterColor[segment.tone])} style={{ width: share(segment.value) }} />
            </Tooltip>
          ))}
        </span>
      )}
    </>
  );
}

// A row of figures, each at least 132 px wide; a cell with an action is a button.
export function StatCells({ cells, variant = "panel", className }: StatCellsProps) {
  return (
    <div
      data-slot="stat-cells"
      data-variant={variant}
      className={cn(
        "flex w-full min-w-0 divide-x divide-stroke-soft-200 overflow-x-auto",
        variant === "card" && "rounded-2xl bg-bg-white-0 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200",
        className,
      )}
    >
      {cells.map((cell) => {
        const look = "relative flex h-[68px] min-w-[132px] flex-1 flex-col justify-center gap-1 overflow-hidden px-4 text-left";
        return cell.onClick ? (
          <button
            key={cell.key}
            type="button"
            data-slot="stat-cell"
            onClick={cell.onClick}
            className={cn(look, "transition duration-200 ease-out hover:bg-bg-weak-50", focusRing.inset)}
          >
            <StatCellBody cell={cell} />
          </button>
        ) : (
          <div key={cell.key} data-slot="stat-cell" className={look}>
            <StatCellBody cell={cell} />
          </div>
        );
      })}
    </div>
  );
}
