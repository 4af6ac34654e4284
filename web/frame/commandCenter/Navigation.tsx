import { Fragment } from "react";
import { Link, useLocation } from "react-router";
import { formatNumber } from "../../lib/format";
import { useBirthdays } from "../../lib/queries/birthdays";
import { useStaffOverview } from "../../lib/queries/staffOverview";
import { refreshMs } from "../../lib/queries/keys";
import { toNumber } from "../kit/toNumber";
import { BadgeRoot } from "../kit/Badge";
import { cn, focusRing } from "../kit/utils";
import { isCurrentRoute, topEntries, type NavEntry, type NavId } from "./nav";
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

function NavLink({ entry, current, badge }: { entry: NavEntry; current: boolean; badge: Badge | undefined }) {
  const Icon = entry.icon;
  return (
    <Link
      to={entry.route}
      aria-label={navLinkName(entry.label, badge)}
      aria-current={current ? "page" : undefined}
      data-slot="nav-link"
      className={cn(
        "flex h-8 shrink-0 items-center gap-1.5 rounded-lg px-2.5 text-label-sm whitespace-nowrap transition duration-200 ease-out",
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

// The sections of the first row. It scrolls sideways when the window is
// narrow; its free area moves the window.
export function Navigation() {
  const { pathname } = useLocation();
  const badges = useBadges();
  return (
    <nav {...dragRegion} className="flex min-w-0 flex-1 items-center gap-1 overflow-x-auto scrollbar-none">
      {topEntries.map((entry, index) => {
        const previous = topEntries[index - 1];
        return (
          <Fragment key={entry.id}>
            {previous && previous.group !== entry.group && (
              <span aria-hidden="true" className="mx-1 h-4 w-px shrink-0 bg-stroke-soft-200" />
            )}
            <NavLink entry={entry} current={isCurrentRoute(entry.route, pathname)} badge={badges[entry.id]} />
          </Fragment>
        );
      })}
    </nav>
  );
}
