import type { ElementType, ReactNode } from "react";
import { IconTile } from "./IconTile";
import { cn, tv } from "./utils";

export type EmptyStateSize = "sm" | "md" | "lg";

export const emptyStateVariants = tv({
  slots: {
    root: "flex w-full flex-col items-center justify-center px-4 text-center",
    art: "flex items-center justify-center",
    text: "flex max-w-[380px] flex-col items-center gap-1",
  },
  variants: {
    size: {
      sm: { root: "gap-3 py-8", art: "size-16" },
      md: { root: "gap-4 py-12", art: "size-20" },
      lg: { root: "gap-5 py-16", art: "size-[104px]" },
    },
    variant: {
      card: { root: "rounded-2xl bg-bg-white-0 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200" },
      ghost: { root: "bg-transparent" },
    },
  },
  defaultVariants: { size: "md", variant: "ghost" },
});

const tileSize = { sm: 40, md: 48, lg: 48 } as const;

export interface EmptyStateProps {
  title: ReactNode;
  description?: ReactNode;
  // A drawing; without one the icon stands in a primary tile.
  illustration?: ReactNode;
  icon?: ElementType;
  action?: ReactNode;
  size?: EmptyStateSize;
  variant?: "card" | "ghost";
  className?: string;
}

export function EmptyState({ title, description, illustration, icon, action, size = "md", variant, className }: EmptyStateProps) {
  const { root, art, text } = emptyStateVariants({ size, variant });
  return (
    <div data-slot="empty-state" data-size={size} className={root({ class: className })}>
      {illustration !== undefined ? (
        <div className={art()} aria-hidden="true">
          {illustration}
        </div>
      ) : (
        icon && <IconTile icon={icon} tone="primary" size={tileSize[size]} />
      )}
      <div className={text()}>
        <div className={cn(size === "sm" ? "text-label-sm" : "text-label-md", "text-text-strong-950")}>{title}</div>
        {description !== undefined && <div className="text-paragraph-sm text-text-sub-600">{description}</div>}
      </div>
      {action}
    </div>
  );
}
