import { Tooltip as TooltipPrimitive } from "radix-ui";
import type { ComponentProps, ReactNode } from "react";
import { tv } from "./utils";

// The provider lives apart so that the page's first script, which draws no
// tooltip, does not carry the tooltip's look.
export { TooltipProvider } from "./TooltipProvider";

export const TooltipRoot = TooltipPrimitive.Root;
export function TooltipTrigger(props: ComponentProps<typeof TooltipPrimitive.Trigger>) {
  return <TooltipPrimitive.Trigger data-slot="tooltip-trigger" {...props} />;
}

export type TooltipSize = "xsmall" | "small" | "medium";
export type TooltipVariant = "dark" | "light";

export const tooltipVariants = tv({
  slots: {
    content: [
      "z-[70] max-w-[min(320px,calc(100vw-16px))] break-words",
      "data-[state=delayed-open]:animate-pop-in data-[state=instant-open]:animate-pop-in motion-reduce:animate-none",
    ],
    arrow: "",
  },
  variants: {
    size: {
      xsmall: { content: "rounded px-1.5 py-0.5 text-paragraph-xs" },
      small: { content: "rounded-md px-2.5 py-1 text-paragraph-sm" },
      medium: { content: "rounded-xl p-3 text-label-sm" },
    },
    variant: {
      dark: { content: "bg-bg-strong-950 text-text-white-0 shadow-tooltip", arrow: "fill-bg-strong-950" },
      light: {
        content: "bg-bg-white-0 text-text-strong-950 shadow-tooltip ring-1 ring-inset ring-stroke-soft-200",
        arrow: "fill-bg-white-0",
      },
    },
  },
  defaultVariants: { size: "small", variant: "dark" },
});

export type TooltipContentProps = ComponentProps<typeof TooltipPrimitive.Content> & {
  size?: TooltipSize;
  variant?: TooltipVariant;
};

export function TooltipContent({ size, variant, sideOffset = 4, className, children, ...rest }: TooltipContentProps) {
  const { content, arrow } = tooltipVariants({ size, variant });
  return (
    <TooltipPrimitive.Portal>
      <TooltipPrimitive.Content
        data-slot="tooltip-content"
        data-size={size ?? "small"}
        data-variant={variant ?? "dark"}
        sideOffset={sideOffset}
        collisionPadding={8}
        className={content({ class: className })}
        {...rest}
      >
        {children}
        <TooltipPrimitive.Arrow width={10} height={5} className={arrow()} />
      </TooltipPrimitive.Content>
    </TooltipPrimitive.Portal>
  );
}

export type TooltipProps = Omit<TooltipContentProps, "content"> & {
  content: ReactNode;
  // The trigger: one element that can hold a ref.
  children: ReactNode;
  open?: boolean;
  defaultOpen?: boolean;
  onOpenChange?: (open: boolean) => void;
};

// A hover hint around one element; no content, no tooltip.
export function Tooltip({ content, children, open, defaultOpen, onOpenChange, ...contentProps }: TooltipProps) {
  if (content === null || content === undefined || content === "") return <>{children}</>;
  return (
    <TooltipRoot open={open} defaultOpen={defaultOpen} onOpenChange={onOpenChange}>
      <TooltipTrigger asChild>{children}</TooltipTrigger>
      <TooltipContent {...contentProps}>{content}</TooltipContent>
    </TooltipRoot>
  );
}
