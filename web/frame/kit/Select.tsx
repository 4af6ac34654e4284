import { Check, ChevronDown } from "lucide-react";
import { ScrollArea, Select as SelectPrimitive } from "radix-ui";
import { createContext, useContext, type ComponentProps, type ReactNode } from "react";
import { cn, tv } from "./utils";

export type SelectSize = "medium" | "small" | "xsmall" | "xxsmall";
export type SelectVariant = "default" | "compact" | "compactForInput" | "inline";

interface SelectLook {
  size: SelectSize;
  variant: SelectVariant;
  hasError: boolean;
}

const SelectLookContext = createContext<SelectLook>({ size: "medium", variant: "default", hasError: false });

export const selectTriggerVariants = tv({
  slots: {
    root: [
      "group/trigger flex min-w-0 items-center justify-between gap-2 whitespace-nowrap text-left outline-none",
      "bg-bg-white-0 text-text-strong-950 shadow-regular-xs ring-1 ring-inset ring-stroke-soft-200",
      "transition duration-200 ease-out hover:bg-bg-weak-50 hover:ring-transparent",
      "focus-visible:shadow-focus-primary focus-visible:ring-stroke-strong-950",
      "data-[placeholder]:text-text-soft-400",
      "disabled:pointer-events-none disabled:bg-bg-weak-50 disabled:text-text-disabled-300 disabled:shadow-none disabled:ring-transparent",
    ],
    value: "min-w-0 flex-1 truncate",
    arrow: [
      "size-5 shrink-0 text-text-soft-400 transition duration-200 ease-out",
      "group-hover/trigger:text-text-sub-600 group-data-[state=open]/trigger:rotate-180",
    ],
  },
  variants: {
    size: {
      medium: { root: "h-10 rounded-10 px-3 text-paragraph-sm" },
      small: { root: "h-9 rounded-lg px-2.5 text-paragraph-sm" },
      xsmall: { root: "h-8 rounded-lg px-2 text-paragraph-sm" },
      xxsmall: { root: "h-7 gap-1 rounded-md px-2 text-paragraph-xs", arrow: "size-4" },
    },
    variant: {
      default: { root: "w-full" },
      compact: { root: "w-auto" },
      compactForInput: {
        root: "h-full w-auto rounded-none bg-transparent shadow-none ring-0 hover:bg-bg-weak-50 focus-visible:bg-bg-weak-50 focus-visible:shadow-none",
      },
      inline: {
        root: "h-5 w-auto gap-0.5 rounded-none bg-transparent p-0 text-label-sm text-text-sub-600 shadow-none ring-0 hover:bg-transparent hover:text-text-strong-950 focus-visible:text-text-strong-950 focus-visible:shadow-none",
        arrow: "size-4",
      },
    },
    hasError: {
      true: { root: "ring-error-base hover:ring-error-base focus-visible:shadow-focus-error focus-visible:ring-error-base" },
    },
  },
  defaultVariants: { size: "medium", variant: "default" },
});

export type SelectRootProps = ComponentProps<typeof SelectPrimitive.Root> & {
  size?: SelectSize;
  variant?: SelectVariant;
  hasError?: boolean;
};

export function SelectRoot({ size = "medium", variant = "default", hasError = false, ...rest }: SelectRootProps) {
  return (
    <SelectLookContext.Provider value={{ size, variant, hasError }}>
      <SelectPrimitive.Root {...rest} />
    </SelectLookContext.Provider>
  );
}

export function SelectTrigger({ className, children, ...rest }: ComponentProps<typeof SelectPrimitive.Trigger>) {
  const look = useContext(SelectLookContext);
  const { root, arrow } = selectTriggerVariants(look);
  return (
    <SelectPrimitive.Trigger
      data-slot="select-trigger"
      data-size={look.size}
      data-variant={look.variant}
      className={root({ class: className })}
      {...rest}
    >
      {children}
      <SelectPrimitive.Icon asChild>
        <ChevronDown className={arrow()} aria-hidden="true" />
      </SelectPrimitive.Icon>
    </SelectPrimitive.Trigger>
  );
}

export function SelectValue({ className, ...rest }: ComponentProps<typeof SelectPrimitive.Value>) {
  const { value } = selectTriggerVariants();
  return (
    <span data-slot="select-value" className={value({ class: className })}>
      <SelectPrimitive.Value {...rest} />
    </span>
  );
}

export type SelectContentProps = ComponentProps<typeof SelectPrimitive.Content> & {
  // The list's scroll area; more than the default when the caller needs it.
  maxHeight?: number;
};

// Opens 8 px from the trigger, keeps 8 px from the window's edges, and is at
// least as wide as the trigger and at most as wide as the larger of the
// trigger and 320 px.
export function SelectContent({ className, children, maxHeight = 196, ...rest }: SelectContentProps) {
  return (
    <SelectPrimitive.Portal>
      <SelectPrimitive.Content
        data-slot="select-content"
        position="popper"
        sideOffset={8}
        collisionPadding={8}
        className={cn(
          "relative z-50 min-w-(--radix-select-trigger-width) overflow-hidden",
          "max-w-[max(var(--radix-select-trigger-width),320px)]",
          "rounded-2xl bg-bg-white-0 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200",
          "data-[state=open]:animate-pop-in motion-reduce:animate-none",
          className,
        )}
        {...rest}
      >
        <ScrollArea.Root type="auto" className="relative overflow-hidden">
          <SelectPrimitive.Viewport asChild>
            <ScrollArea.Viewport data-slot="select-viewport" className="p-2" style={{ maxHeight, overflowY: undefined }}>
              {children}
            </ScrollArea.Viewport>
          </SelectPrimitive.Viewport>
          <ScrollArea.Scrollbar orientation="vertical" className="flex w-1 touch-none py-2 pr-px select-none">
            <ScrollArea.Thumb className="relative flex-1 rounded-full bg-bg-soft-200" />
          </ScrollArea.Scrollbar>
        </ScrollArea.Root>
      </SelectPrimitive.Content>
    </SelectPrimitive.Portal>
  );
}

export function SelectGroup(props: ComponentProps<typeof SelectPrimitive.Group>) {
  return <SelectPrimitive.Group data-slot="select-group" {...props} />;
}

export function SelectGroupLabel({ className, ...rest }: ComponentProps<typeof SelectPrimitive.Label>) {
  return (
    <SelectPrimitive.Label
      data-slot="select-group-label"
      className={cn("px-2 py-1 text-subheading-xs text-text-soft-400 uppercase", className)}
      {...rest}
    />
  );
}

export type SelectItemProps = ComponentProps<typeof SelectPrimitive.Item> & {
  // A second, dimmer line under the label; not shown in the trigger.
  hint?: ReactNode;
};

export function SelectItem({ className, children, hint, ...rest }: SelectItemProps) {
  return (
    <SelectPrimitive.Item
      data-slot="select-item"
      className={cn(
        "relative flex cursor-pointer flex-col justify-center rounded-lg py-2 pr-9 pl-2 text-paragraph-sm text-text-strong-950 outline-none select-none",
        "transition duration-200 ease-out data-[highlighted]:bg-bg-weak-50",
        "data-[disabled]:pointer-events-none data-[disabled]:text-text-disabled-300",
        className,
      )}
      {...rest}
    >
      <span className="truncate">
        <SelectPrimitive.ItemText>{children}</SelectPrimitive.ItemText>
      </span>
      {hint !== undefined && (
        <span data-slot="select-item-hint" className="truncate text-paragraph-xs text-text-soft-400">
          {hint}
        </span>
      )}
      <SelectPrimitive.ItemIndicator className="absolute top-1/2 right-2 -translate-y-1/2">
        <Check className="size-5 text-text-sub-600" aria-hidden="true" />
      </SelectPrimitive.ItemIndicator>
    </SelectPrimitive.Item>
  );
}

export function SelectSeparator({ className, ...rest }: ComponentProps<typeof SelectPrimitive.Separator>) {
  return (
    <SelectPrimitive.Separator data-slot="select-separator" className={cn("mx-2 my-1 h-px bg-stroke-soft-200", className)} {...rest} />
  );
}
