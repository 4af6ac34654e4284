import { ChevronLeft, ChevronRight, Plus } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { Link } from "react-router";
import { formatNumber } from "../../lib/format";
import { useOverview } from "../../lib/queries/runState";
import { usePrefersReducedMotion } from "../kit/usePrefersReducedMotion";
import { CompactButtonIcon, CompactButtonRoot } from "../kit/CompactButton";
import { ScrollFade, type FadeEdges } from "../kit/ScrollFade";
import { Tooltip } from "../kit/Tooltip";
import { cn, focusRing } from "../kit/utils";
import {
  launchStateText,
  launchStripItems,
  sidewaysWheelDistance,
  stripScrollTarget,
  wholePercent,
  type LaunchItem,
  type LaunchItemState,
} from "./launchStrip";
import { navEntry } from "./nav";
import { dragRegion } from "./windowDrag";

const ringColour: Record<LaunchItemState, string> = {
  running: "stroke-success-base",
  paused: "stroke-warning-base",
  queued: "stroke-faded-base",
};

const ringRadius = 6;
const ringLength = 2 * Math.PI * ringRadius;

// A 14-px ring whose coloured arc starts at the top and covers the percentage.
export function ProgressRing({ percent, state }: { percent: number; state: LaunchItemState }) {
  return (
    <svg data-slot="progress-ring" width="14" height="14" viewBox="0 0 14 14" aria-hidden="true" className="shrink-0 -rotate-90">
      <circle cx="7" cy="7" r={ringRadius} fill="none" strokeWidth="2" className="stroke-bg-soft-200" />
      <circle
        cx="7"
        cy="7"
        r={ringRadius}
        fill="none"
        strokeWidth="2"
        strokeDasharray={ringLength}
        strokeDashoffset={ringLength * (1 - percent / 100)}
        className={ringColour[state]}
      />
    </svg>
  );
}

export function launchPillLabel(item: LaunchItem, sectionLabel: string): string {
  const state = launchStateText[item.state];
  const label = `${sectionLabel}: ${item.title}, ${wholePercent(item.progress)}%`;
  return state ? `${label}, ${state.toLowerCase()}` : label;
}

export function launchPillTooltip(item: LaunchItem, sectionLabel: string): string[] {
  const state = launchStateText[item.state];
  let second = state ? `${state} · ` : "";
  if (item.total > 0) {
    const places = item.unit === "places" ? " мест" : "";
    second += `${formatNumber(item.done)} из ${formatNumber(item.total)}${places} · `;
  }
  second += `${wholePercent(item.progress)}%`;
  const lines = [`${sectionLabel} · «${item.title}»`, second];
  if (item.mapping) lines.push("Ещё обходит карту — мест станет больше");
  return lines;
}

function LaunchPill({ item }: { item: LaunchItem }) {
  // Fails loudly when a section is missing from the table.
  const section = navEntry(item.section);
  const Icon = section.icon;
  const percent = wholePercent(item.progress);
  return (
    <Tooltip
      side="bottom"
      content={
        <div className="flex flex-col">
          {launchPillTooltip(item, section.label).map((line) => (
            <span key={line}>{line}</span>
          ))}
        </div>
      }
    >
      <Link
        to={item.route}
        aria-label={launchPillLabel(item, section.label)}
        data-slot="launch-pill"
        data-state={item.state}
        className={cn(
          "flex h-7 shrink-0 items-center gap-1.5 rounded-full bg-bg-white-0 px-2.5 text-label-xs text-text-sub-600",
          "shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200 transition duration-200 ease-out hover:text-text-strong-950",
          focusRing.outer,
        )}
      >
        <Icon className="size-3.5 shrink-0" size={14} />
        <span className="max-w-[180px] truncate">{item.title}</span>
        <ProgressRing percent={percent} state={item.state} />
      </Link>
    </Tooltip>
  );
}

const fadeWidth = 32;

// An arrow over one end of the pill row, shown only while pills lie beyond that end.
// It is for the mouse: the keyboard reaches every pill by Tab, which scrolls it into view.
function ScrollArrow({ side, onPress }: { side: "start" | "end"; onPress: () => void }) {
  const Icon = side === "start" ? ChevronLeft : ChevronRight;
  return (
    <CompactButtonRoot
      variant="white"
      tabIndex={-1}
      aria-hidden="true"
      data-slot="launch-strip-arrow"
      data-side={side}
      // Keeps the focus where it was; the arrow only scrolls.
      onMouseDown={(event) => event.preventDefault()}
      onClick={onPress}
      className={cn("absolute top-1/2 z-10 -translate-y-1/2", side === "start" ? "left-0" : "right-0")}
    >
      <CompactButtonIcon as={Icon} />
    </CompactButtonRoot>
  );
}

// The pills scroll sideways with no scroll bar: the ends fade and show an arrow
// while there is more beyond them, and a vertical wheel turn scrolls sideways.
function PillRow({ children }: { children: ReactNode }) {
  const scroller = useRef<HTMLDivElement>(null);
  const [edges, setEdges] = useState<FadeEdges>({ start: false, end: false });
  const reduceMotion = usePrefersReducedMotion();

  // React's own wheel listener is passive; taking the turn needs a listener that may cancel it.
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      const distance = sidewaysWheelDistance(event.deltaX, event.deltaY, event.deltaMode, element.clientWidth);
      if (distance === null || element.scrollWidth <= element.clientWidth) return;
      event.preventDefault();
      element.scrollLeft += distance;
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, []);

  const scrollTowards = (direction: -1 | 1) => {
    const element = scroller.current;
    if (!element) return;
    const origin = element.getBoundingClientRect().left - element.scrollLeft;
    const pills = [...element.querySelectorAll("[data-slot=launch-pill]")].map((pill) => {
      const box = pill.getBoundingClientRect();
      return { start: box.left - origin, end: box.right - origin };
    });
    const left = stripScrollTarget(element.scrollLeft, element.clientWidth, element.scrollWidth, direction, pills, fadeWidth);
    element.scrollTo({ left, behavior: reduceMotion ? "auto" : "smooth" });
  };

  return (
    <div {...dragRegion} className="relative flex min-w-0 items-center">
      {edges.start && <ScrollArrow side="start" onPress={() => scrollTowards(-1)} />}
      <ScrollFade
        ref={scroller}
        {...dragRegion}
        data-slot="launch-pills"
        fade={fadeWidth}
        onEdgesChange={setEdges}
        className="min-w-0 py-1"
        contentClassName="flex items-center gap-2 px-0.5"
      >
        {children}
      </ScrollFade>
      {edges.end && <ScrollArrow side="end" onPress={() => scrollTowards(1)} />}
    </div>
  );
}

// The second row: every running launch and collection as a small pill. The
// button after the pills stays in view however many pills there are.
export function LaunchStrip() {
  const overview = useOverview();
  const items = launchStripItems(overview.data);
  return (
    <div {...dragRegion} data-slot="launch-strip" className="flex min-w-0 flex-1 items-center gap-2">
      <span {...dragRegion} className="shrink-0 text-subheading-xs text-text-soft-400 uppercase">
        Запуски
      </span>
      <span aria-hidden="true" className="h-4 w-px shrink-0 bg-stroke-soft-200" />
      <PillRow>
        {items.map((item) => (
          <LaunchPill key={item.id} item={item} />
        ))}
      </PillRow>
      <Tooltip side="bottom" content="Выбрать компании">
        <CompactButtonRoot asChild variant="ghost">
          <Link to="/registry" aria-label="Выбрать компании">
            <CompactButtonIcon as={Plus} />
          </Link>
        </CompactButtonRoot>
      </Tooltip>
    </div>
  );
}
