import type { ComponentProps, ElementType, ReactNode } from "react";
import { formatNumber } from "../../lib/format";
import { BadgeRoot } from "./Badge";
import { cn } from "./utils";

export function Card({ className, ...rest }: ComponentProps<"div">) {
  return (
    <div
      data-slot="card"
      className={cn("rounded-2xl bg-bg-white-0 p-4 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200", className)}
      {...rest}
    />
  );
}

export function CardHeader({ className, ...rest }: ComponentProps<"div">) {
  return <div data-slot="card-header" className={cn("flex h-12 min-w-0 items-center gap-2", className)} {...rest} />;
}

export type CardIconProps = ComponentProps<"svg"> & { as?: ElementType };

// The header's 20-px icon column.
export function CardIcon({ as: Icon = "div", className, ...rest }: CardIconProps) {
  return (
    <span data-slot="card-icon" className="flex w-5 shrink-0 items-center justify-center text-text-sub-600">
      <Icon aria-hidden="true" className={cn("size-5 shrink-0", className)} {...rest} />
    </span>
  );
}

export interface CardTitleProps {
  title: string;
  // Shown as a badge when above zero.
  count?: number;
  note?: string;
  className?: string;
  // Buttons at the row's far end.
  children?: ReactNode;
}

// A card's title row: the title, how many it holds, a quiet note, then its buttons.
export function CardTitle({ title, count, note, className, children }: CardTitleProps) {
  return (
    <div className={cn("flex items-center gap-2", className)}>
      <h2 className="text-label-md text-text-strong-950">{title}</h2>
      {count !== undefined && count > 0 && (
        <BadgeRoot color="gray" variant="lighter" size="medium">
          {formatNumber(count)}
        </BadgeRoot>
      )}
      {note && <span className="text-paragraph-xs text-text-soft-400">{note}</span>}
      <div className="ml-auto flex items-center gap-2">{children}</div>
    </div>
  );
}
