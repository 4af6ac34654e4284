import { X } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { cn } from "./utils";

export type TagProps = Omit<ComponentProps<"span">, "children"> & {
  children: ReactNode;
  // The remove button's spoken label, e.g. "Убрать " and the tag's text.
  removeLabel: string;
  onRemove: () => void;
  disabled?: boolean;
};

// A chosen item that can be taken away.
export function Tag({ children, removeLabel, onRemove, disabled, className, ...rest }: TagProps) {
  return (
    <span
      data-slot="tag"
      className={cn(
        "inline-flex h-6 max-w-full items-center gap-0.5 rounded-md bg-bg-white-0 pr-0.5 pl-2 text-label-xs text-text-sub-600 ring-1 ring-inset ring-stroke-soft-200",
        className,
      )}
      {...rest}
    >
      <span className="truncate">{children}</span>
      <button
        type="button"
        data-slot="tag-remove"
        aria-label={removeLabel}
        disabled={disabled}
        onClick={onRemove}
        className={cn(
          "flex size-5 shrink-0 items-center justify-center rounded text-text-soft-400 outline-none transition duration-200 ease-out",
          "hover:text-text-sub-600 focus-visible:bg-bg-strong-950 focus-visible:text-text-white-0",
          "disabled:pointer-events-none disabled:text-text-disabled-300",
        )}
      >
        <X aria-hidden="true" className="size-3.5" />
      </button>
    </span>
  );
}
