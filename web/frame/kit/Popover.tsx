import { Popover as PopoverPrimitive } from "radix-ui";
import { useMemo, type ComponentProps } from "react";
import { useFocusReturn } from "./focusReturn";
import { cn, mergeRefs } from "./utils";

export const Popover = PopoverPrimitive.Root;

export function PopoverTrigger(props: ComponentProps<typeof PopoverPrimitive.Trigger>) {
  return <PopoverPrimitive.Trigger data-slot="popover-trigger" {...props} />;
}

export function PopoverAnchor(props: ComponentProps<typeof PopoverPrimitive.Anchor>) {
  return <PopoverPrimitive.Anchor data-slot="popover-anchor" {...props} />;
}

export function PopoverClose(props: ComponentProps<typeof PopoverPrimitive.Close>) {
  return <PopoverPrimitive.Close data-slot="popover-close" {...props} />;
}

// On close, focus goes back to whatever opened the popover, unless a press
// elsewhere closed it.
export function PopoverContent({
  className,
  sideOffset = 8,
  align = "start",
  ref,
  onCloseAutoFocus,
  onFocus,
  onInteractOutside,
  ...rest
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  const focusReturn = useFocusReturn({ onCloseAutoFocus, onFocus, onInteractOutside });
  const contentRef = useMemo(() => mergeRefs(ref, focusReturn.ref), [ref, focusReturn.ref]);
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        sideOffset={sideOffset}
        align={align}
        collisionPadding={8}
        className={cn(
          "z-50 w-[320px] max-w-[calc(100vw-16px)] rounded-2xl bg-bg-white-0 p-3 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200 outline-none",
          "data-[state=open]:animate-pop-in motion-reduce:animate-none",
          className,
        )}
        {...rest}
        ref={contentRef}
        onFocus={focusReturn.onFocus}
        onInteractOutside={focusReturn.onInteractOutside}
        onCloseAutoFocus={focusReturn.onCloseAutoFocus}
      />
    </PopoverPrimitive.Portal>
  );
}
