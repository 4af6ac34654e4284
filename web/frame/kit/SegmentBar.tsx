import { formatNumber } from "../../lib/format";
import { Tooltip } from "./Tooltip";
import { cn } from "./utils";

export interface Segment {
  key: string;
  label: string;
  value: number;
  // The segment's ground, a colour class such as "bg-success-base".
  color: string;
}

export interface SegmentPiece {
  key: string;
  value: number;
  color: string | null;
}

// Only positive values count; the total is at least their sum; whatever the
// total leaves over becomes a soft remainder piece.
export function segmentLayout(segments: readonly Segment[], total = 0): { pieces: SegmentPiece[]; total: number; rest: number } {
  const positive = segments.filter((s) => Number.isFinite(s.value) && s.value > 0);
  const sum = positive.reduce((acc, s) => acc + s.value, 0);
  const whole = Math.max(Number.isFinite(total) ? total : 0, sum);
  const rest = whole - sum;
  const pieces: SegmentPiece[] = positive.map((s) => ({ key: s.key, value: s.value, color: s.color }));
  if (rest > 0 && sum > 0) pieces.push({ key: "rest", value: rest, color: null });
  return { pieces, total: whole, rest };
}

export const segmentBarLabel = (segments: readonly Segment[]) => segments.map((s) => `${s.label}: ${formatNumber(s.value)}`).join(", ");

export interface SegmentBarProps {
  segments: readonly Segment[];
  total?: number;
  // Height in pixels.
  height?: number;
  tooltip?: boolean;
  className?: string;
}

function SegmentRows({ segments, rest }: { segments: readonly Segment[]; rest: number }) {
  return (
    <div className="flex flex-col gap-1">
      {segments.map((s) => (
        <div key={s.key} className="flex items-center gap-2">
          <span aria-hidden="true" className={cn("size-2 shrink-0 rounded-full", s.color)} />
          <span className="flex-1">{s.label}</span>
          <span className="tabular-nums">{formatNumber(s.value)}</span>
        </div>
      ))}
      {rest > 0 && (
        <div className="flex items-center gap-2">
          <span aria-hidden="true" className="size-2 shrink-0 rounded-full bg-bg-soft-200" />
          <span className="flex-1">Осталось</span>
          <span className="tabular-nums">{formatNumber(rest)}</span>
        </div>
      )}
    </div>
  );
}

// Stacked proportions: rounded pieces at least 3 px wide and 3 px apart.
export function SegmentBar({ segments, total, height = 8, tooltip = false, className }: SegmentBarProps) {
  const layout = segmentLayout(segments, total);
  const bar = (
    <div
      data-slot="segment-bar"
      role="img"
      aria-label={segmentBarLabel(segments)}
      className={cn("flex w-full gap-[3px]", className)}
      style={{ height }}
    >
      {layout.total === 0 || layout.pieces.length === 0 ? (
        <span className="h-full w-full rounded-full bg-bg-soft-200" />
      ) : (
        layout.pieces.map((piece) => (
          <span
            key={piece.key}
            className={cn(
              "h-full min-w-[3px] basis-0 rounded-full transition-[flex-grow] duration-500 ease-out motion-reduce:transition-none",
              piece.color ?? "bg-bg-soft-200",
            )}
            style={{ flexGrow: piece.value }}
          />
        ))
      )}
    </div>
  );
  if (!tooltip) return bar;
  return (
    <Tooltip content={<SegmentRows segments={segments} rest={layout.pieces.length > 0 ? layout.rest : 0} />} variant="light">
      {bar}
    </Tooltip>
  );
}

export function SegmentLegend({ segments, className }: { segments: readonly Segment[]; className?: string }) {
  return (
    <div
      data-slot="segment-legend"
      className={cn("flex flex-wrap items-center gap-x-4 gap-y-1 text-paragraph-xs text-text-sub-600", className)}
    >
      {segments.map((s) => (
        <span key={s.key} className="inline-flex items-center gap-1.5">
          <span aria-hidden="true" className={cn("size-2 shrink-0 rounded-full", s.color)} />
          {s.label}
          <span className="text-text-strong-950 tabular-nums">{formatNumber(s.value)}</span>
        </span>
      ))}
    </div>
  );
}
