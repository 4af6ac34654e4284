import type { ReactNode } from "react";
import { ButtonRoot } from "./Button";
import { cn } from "./utils";

export interface ShowMoreButtonProps {
  loading: boolean;
  onMore: () => void;
  size?: "xsmall" | "xxsmall";
  className?: string;
}

// Asks a paged list for its next page; busy (and still focused) while that page is on its way.
export function ShowMoreButton({ loading, onMore, size = "xsmall", className }: ShowMoreButtonProps) {
  return (
    <ButtonRoot variant="neutral" mode="stroke" size={size} className={className} busy={loading} onClick={onMore}>
      {loading ? "Загружаю…" : "Показать ещё"}
    </ButtonRoot>
  );
}

export interface ShowMoreFooterProps {
  more: boolean;
  loading: boolean;
  onMore: () => void;
  // "small" sits under the lists of small cards.
  size?: "small" | "medium";
  className?: string;
  // What is shown so far, e.g. "Показано 50".
  children: ReactNode;
}

// Under a paged list: how much of it is shown, and the button for more while there is more.
export function ShowMoreFooter({ more, loading, onMore, size = "medium", className, children }: ShowMoreFooterProps) {
  const medium = size === "medium";
  return (
    <div
      className={cn(
        "flex items-center justify-between text-text-sub-600",
        medium ? "gap-3 text-paragraph-sm" : "text-paragraph-xs",
        className,
      )}
    >
      {children}
      {more && <ShowMoreButton size={medium ? "xsmall" : "xxsmall"} loading={loading} onMore={onMore} />}
    </div>
  );
}
