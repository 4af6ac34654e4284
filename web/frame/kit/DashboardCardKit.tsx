import { Info, TriangleAlert } from "lucide-react";
import type { ComponentProps, ElementType, KeyboardEvent, MouseEvent, ReactNode } from "react";
import { useNavigate } from "react-router";
import type { Tone } from "../../lib/vocab";
import { Card, CardHeader, CardIcon } from "./Card";
import { CompactButtonIcon, CompactButtonRoot } from "./CompactButton";
import { StatusDot } from "./Status";
import { Tooltip } from "./Tooltip";
import { cn } from "./utils";

export interface DashboardCardProps extends Omit<ComponentProps<"div">, "title"> {
  icon: ElementType;
  title: ReactNode;
  className?: string;
  children?: ReactNode;
}

// A card whose body fills the rest of its height under the header. Other
// props (a card link's, for one) go to the card itself.
export function DashboardCard({ icon, title, className, children, ...rest }: DashboardCardProps) {
  return (
    <Card data-slot="dashboard-card" className={cn("flex h-full min-h-0 flex-col pt-0", className)} {...rest}>
      <CardHeader>
        <CardIcon as={icon} />
        <h2 className="truncate text-label-sm text-text-strong-950">{title}</h2>
      </CardHeader>
      <div data-slot="dashboard-card-body" className="flex min-h-0 flex-1 flex-col">
        {children}
      </div>
    </Card>
  );
}

export function MissingDataCard({ icon, title, className }: Pick<DashboardCardProps, "icon" | "title" | "className">) {
  return (
    <DashboardCard icon={icon} title={title} className={className}>
      <div className="flex flex-1 flex-col items-center justify-center gap-1 text-center">
        <span className="text-title-h5 text-text-soft-400">—</span>
        <span className="text-paragraph-sm text-text-sub-600">Нет данных</span>
      </div>
    </DashboardCard>
  );
}

export interface CardStatusLineProps {
  id?: string;
  name: string;
  label?: string;
  tone: Tone;
  live?: boolean;
  className?: string;
}

export function CardStatusLine({ id, name, label, tone, live = false, className }: CardStatusLineProps) {
  const text = label ? `${name} · ${label}` : name;
  return (
    <Tooltip content={text}>
      <div
        id={id}
        role="status"
        data-slot="card-status-line"
        className={cn("flex min-w-0 items-center gap-2 text-paragraph-sm text-text-sub-600", className)}
      >
        <StatusDot tone={tone} live={live} />
        <span className="truncate">{text}</span>
      </div>
    </Tooltip>
  );
}

export interface CardErrorNoticeProps {
  text: ReactNode;
  action?: ReactNode;
  className?: string;
}

export function CardErrorNotice({ text, action, className }: CardErrorNoticeProps) {
  return (
    <div
      data-slot="card-error-notice"
      className={cn(
        "flex items-start gap-2 rounded-xl bg-error-lighter p-3 text-paragraph-sm text-text-strong-950 ring-1 ring-inset ring-error-light",
        className,
      )}
    >
      <TriangleAlert aria-hidden="true" className="size-5 shrink-0 text-error-base" />
      <div className="flex min-w-0 flex-1 flex-wrap items-center justify-between gap-2">
        <span className="min-w-0 break-words">{text}</span>
        {action}
      </div>
    </div>
  );
}

export interface SegmentedToggleProps<T extends string> {
  value: T;
  options: ReadonlyArray<{ value: T; label: ReactNode }>;
  onChange: (value: T) => void;
  label: string;
  // "medium" is for list filters whose options carry a dot or a count.
  size?: "small" | "medium";
  className?: string;
}

const toggleLook = {
  small: {
    group: "inline-flex shrink-0 items-center gap-0.5 rounded-lg bg-bg-sunken p-0.5",
    option: cn(
      "h-6 rounded-md px-2 text-label-xs whitespace-nowrap text-text-soft-400 outline-none transition duration-200 ease-out",
      "hover:text-text-sub-600 focus-visible:shadow-focus-primary",
      "aria-pressed:bg-bg-elevated aria-pressed:text-text-strong-950 aria-pressed:shadow-toggle-switch",
    ),
  },
  medium: {
    group: "inline-flex flex-wrap items-center gap-0.5 rounded-lg bg-bg-weak-50 p-0.5",
    option: cn(
      "inline-flex h-7 items-center gap-1.5 rounded-md px-2.5 text-label-xs whitespace-nowrap text-text-sub-600 outline-none",
      "hover:text-text-strong-950 focus-visible:shadow-focus-primary",
      "aria-pressed:bg-bg-white-0 aria-pressed:text-text-strong-950 aria-pressed:shadow-regular-xs",
    ),
  },
} as const;

export function SegmentedToggle<T extends string>({ value, options, onChange, label, size = "small", className }: SegmentedToggleProps<T>) {
  const look = toggleLook[size];
  return (
    <div role="group" aria-label={label} data-slot="segmented-toggle" className={cn(look.group, className)}>
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          aria-pressed={option.value === value}
          onClick={() => onChange(option.value)}
          className={look.option}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

export interface InfoHintProps {
  label: string;
  content: ReactNode;
  className?: string;
}

// An information mark with a tooltip; clicking it does not open the card.
export function InfoHint({ label, content, className }: InfoHintProps) {
  return (
    <Tooltip content={content} variant="light" size="medium">
      <CompactButtonRoot
        variant="ghost"
        size="medium"
        aria-label={label}
        data-card-link-ignore=""
        className={cn("text-text-soft-400", className)}
        onClick={(event) => event.stopPropagation()}
      >
        <CompactButtonIcon as={Info} />
      </CompactButtonRoot>
    </Tooltip>
  );
}

// Clicks that land on these keep their own meaning inside a linked card.
const ownClickTargets = 'a, button, input, select, textarea, label, [role="button"], [role="radio"], [role="tab"], [data-card-link-ignore]';

const hasSelectedText = () => {
  const selection = typeof window.getSelection === "function" ? window.getSelection() : null;
  return selection !== null && !selection.isCollapsed && selection.toString().trim() !== "";
};

export interface CardLinkProps {
  role: "link";
  tabIndex: 0;
  "aria-label": string;
  "aria-describedby"?: string;
  onClick: (event: MouseEvent<HTMLElement>) => void;
  onKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
}

// A linked card's spoken name begins with the title it shows, so the name
// holds what the user sees: "Духлес. Открыть Духлес".
export const cardLinkName = (label: string, shown?: string): string => (shown && shown !== label ? `${shown}. ${label}` : label);

// Makes a whole card act as a link to `route`; `shown` is the card's visible title.
export function useCardLink(route: string, label: string, describedBy?: string, shown?: string): CardLinkProps {
  const navigate = useNavigate();
  return {
    role: "link",
    tabIndex: 0,
    "aria-label": cardLinkName(label, shown),
    "aria-describedby": describedBy,
    onClick: (event) => {
      if (event.defaultPrevented) return;
      const target = event.target instanceof Element ? event.target : null;
      const own = target?.closest(ownClickTargets);
      if (own && own !== event.currentTarget && event.currentTarget.contains(own)) return;
      if (hasSelectedText()) return;
      void navigate(route);
    },
    onKeyDown: (event) => {
      if (event.key !== "Enter" || event.target !== event.currentTarget) return;
      event.preventDefault();
      void navigate(route);
    },
  };
}

export const cardLinkClass = cn(
  "cursor-pointer outline-none transition-shadow duration-200 ease-out",
  "hover:ring-stroke-sub-300 focus-visible:shadow-focus-primary",
);
