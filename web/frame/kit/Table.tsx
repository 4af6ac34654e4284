import type { ComponentProps, Ref } from "react";
import { DividerRoot } from "./Divider";
import { cn } from "./utils";

export type TableProps = ComponentProps<"table"> & {
  // The box the table scrolls in, for a long table that also scrolls down inside it.
  containerRef?: Ref<HTMLDivElement>;
  containerClassName?: string;
};

// The table scrolls sideways inside its own box.
export function Table({ className, containerRef, containerClassName, ...rest }: TableProps) {
  return (
    <div ref={containerRef} data-slot="table-container" className={cn("w-full overflow-x-auto", containerClassName)}>
      <table data-slot="table" className={cn("w-full border-separate border-spacing-0", className)} {...rest} />
    </div>
  );
}

export function TableHeader(props: ComponentProps<"thead">) {
  return <thead data-slot="table-header" {...props} />;
}

export function TableHead({ className, ...rest }: ComponentProps<"th">) {
  return (
    <th
      data-slot="table-head"
      className={cn(
        "bg-bg-weak-50 px-3 py-2 text-left text-paragraph-sm font-normal whitespace-nowrap text-text-sub-600",
        "first:rounded-l-lg last:rounded-r-lg",
        className,
      )}
      {...rest}
    />
  );
}

// An 8-px spacer row separates the header from the first row.
export function TableBody({ children, ...rest }: ComponentProps<"tbody">) {
  return (
    <tbody data-slot="table-body" {...rest}>
      <tr aria-hidden="true" className="h-2" />
      {children}
    </tbody>
  );
}

// Stands for the undrawn rows of a long table: their height and nothing else.
export function TableGap({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tr aria-hidden="true" data-slot="table-gap">
      <td colSpan={1000} style={{ height, padding: 0 }} />
    </tr>
  );
}

export function TableRow({ className, ...rest }: ComponentProps<"tr">) {
  return <tr data-slot="table-row" className={cn("group/row", className)} {...rest} />;
}

export function TableCell({ className, ...rest }: ComponentProps<"td">) {
  return (
    <td
      data-slot="table-cell"
      className={cn(
        "h-16 px-3 text-paragraph-sm text-text-strong-950 transition duration-200 ease-out",
        "group-hover/row:bg-bg-weak-50 first:rounded-l-lg last:rounded-r-lg",
        className,
      )}
      {...rest}
    />
  );
}

export function TableCaption({ className, ...rest }: ComponentProps<"caption">) {
  return (
    <caption data-slot="table-caption" className={cn("caption-bottom pt-4 text-paragraph-sm text-text-sub-600", className)} {...rest} />
  );
}

// A divider spanning every column (the largest span a cell may have).
export function TableRowDivider({ className, ...rest }: ComponentProps<"tr">) {
  return (
    <tr data-slot="table-row-divider" aria-hidden="true" className={className} {...rest}>
      <td colSpan={1000} className="px-3 py-1">
        <DividerRoot variant="line-spacing" />
      </td>
    </tr>
  );
}
