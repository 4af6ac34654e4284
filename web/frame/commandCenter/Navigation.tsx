import { Fragment, useLayoutEffect, useRef, useState } from "react";
import { Link, useLocation } from "react-router";
import { formatNumber } from "../../lib/format";
import { useBirthdays } from "../../lib/queries/birthdays";
import { useStaffOverview } from "../../lib/queries/staffOverview";
import { refreshMs } from "../../lib/queries/keys";
import { toNumber } from "../kit/toNumber";
import { BadgeRoot } from "../kit/Badge";
import { cn, focusRing } from "../kit/utils";
import { isCurrentRoute, topEntries, type NavEntry, type NavId } from "./nav";
import { nextNavDensity, roomy } from "./navDensity";
import { dragRegion } from "./windowDrag";

interface Badge {
  count: number;
  tone: "plain" | "error";
  // What the number counts: the badge's tooltip with the number, and the end of the entry's name.
  meaning: string;
}

// A count that is missing or not numeric counts as 0 and shows no badge.
const countOf = (value: unknown) => toNumber(value);

function useBadges(): Partial<Record<NavId, Badge>> {
  const birthdays = useBirthdays(7);
  const staff = useStaffOverview(refreshMs.staffOverviewBadge);
  const alerts = countOf(staff.data?.open_alerts);
  const today = countOf(birthdays.data?.total_today);
  return {
    birthdays: { count: today, tone: "plain", meaning: "Дней рождения сегодня" },
    staff: { count: alerts, tone: "error", meaning: "Предупреждений по сотрудникам" },
  };
}

// The entry's accessible name begins with what it shows (its label and the badge's number),
// so a spoken command that names what is seen finds it; then what the number counts.
function navLinkName(label: string, badge: Badge | undefined): string {
  if (!badge || badge.count <= 0) return label;
  const meaning = badge.meaning.charAt(0).toLowerCase() + badge.meaning.slice(1);
  return `${label} ${formatNumber(badge.count)}, ${meaning}`;
}

interface NavLinkProps {
  entry: NavEntry;
  current: boolean;
  badge: Badge | undefined;
  dense: boolean;
}

function NavLink({ entry, current, badge, dense }: NavLinkProps) {
  const Icon = entry.icon;
  return (
    <Link
      to={entry.route}
      aria-label={navLinkName(entry.label, badge)}
      aria-current={current ? "page" : undefined}
      data-slot="nav-link"
      className={cn(
        "flex h-8 shrink-0 items-center rounded-lg text-label-sm whitespace-nowrap transition duration-200 ease-out",
        dense ? "gap-1 px-1.5" : "gap-1.5 px-2.5",
        current
          ? "bg-bg-white-0 text-text-strong-950 shadow-regular-xs"
          : "text-text-sub-600 hover:bg-bg-weak-50 hover:text-text-strong-950",
        focusRing.inset,
      )}
    >
      <Icon className="size-4 shrink-0" size={16} />
      {entry.label}
      {badge && badge.count > 0 && (
        <BadgeRoot
          variant={badge.tone === "error" ? "filled" : "lighter"}
          color={badge.tone === "error" ? "red" : "purple"}
          size="medium"
          square
          title={`${badge.meaning}: ${formatNumber(badge.count)}`}
          data-slot="nav-badge"
        >
          {formatNumber(badge.count)}
        </BadgeRoot>
      )}
    </Link>
  );
}

function keepCurrentInView(nav: HTMLElement) {
  const current = nav.querySelector("[aria-current=page]");
  if (!current) return;
  const view = nav.getBoundingClientRect();
  const box = current.getBoundingClientRect();
  if (box.left < view.left) nav.scrollLeft -= view.left - box.left;
  else if (box.right > view.right) nav.scrollLeft += box.right - view.right;
}

// Dense while the roomy entries would not fit, measured on the row's room and
// on the entries' own width (a badge that appears widens them).
function useDense() {
  const room = useRef<HTMLElement>(null);
  const entries = useRef<HTMLDivElement>(null);
  const [density, setDensity] = useState(roomy);
  useLayoutEffect(() => {
    const nav = room.current;
    const list = entries.current;
    if (!nav || !list) return;
    const measure = () => {
      setDensity((current) => nextNavDensity(current, nav.clientWidth, list.offsetWidth));
      keepCurrentInView(nav);
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(nav);
    observer.observe(list);
    return () => observer.disconnect();
  }, []);
  return { room, entries, dense: density.dense };
}

// The sections of the first row. Where the window is too narrow for them even
// dense, the row scrolls sideways and keeps the current section in view; its
// free area moves the window.
export function Navigation() {
  const { pathname } = useLocation();
  const badges = useBadges();
  const { room, entries, dense } = useDense();
  useLayoutEffect(() => {
    const nav = room.current;
    if (nav) keepCurrentInView(nav);
  }, [room, pathname, dense]);
  return (
    <nav ref={room} {...dragRegion} className="flex min-w-0 flex-1 items-center overflow-x-auto scrollbar-none">
      <div
        ref={entries}
        {...dragRegion}
        data-slot="nav-entries"
        data-dense={dense || undefined}
        className={cn("flex w-max shrink-0 items-center", dense ? "gap-0.5" : "gap-1")}
      >
        {topEntries.map((entry, index) => {
          const previous = topEntries[index - 1];
          return (
            <Fragment key={entry.id}>
              {previous && previous.group !== entry.group && (
                <span aria-hidden="true" className={cn("h-4 w-px shrink-0 bg-stroke-soft-200", dense ? "mx-0.5" : "mx-1")} />
              )}
              <NavLink entry={entry} current={isCurrentRoute(entry.route, pathname)} badge={badges[entry.id]} dense={dense} />
            </Fragment>
          );
        })}
      </div>
    </nav>
  );
}
