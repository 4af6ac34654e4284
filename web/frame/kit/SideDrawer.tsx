import { Dialog as DialogPrimitive } from "radix-ui";
import { useMemo, type ComponentProps } from "react";
import { useFocusReturn } from "./focusReturn";
import { cn, mergeRefs } from "./utils";

export const SideDrawer = DialogPrimitive.Root;

export function SideDrawerTrigger(props: ComponentProps<typeof DialogPrimitive.Trigger>) {
  return <DialogPrimitive.Trigger data-slot="side-drawer-trigger" {...props} />;
}

export function SideDrawerClose(props: ComponentProps<typeof DialogPrimitive.Close>) {
  return <DialogPrimitive.Close data-slot="side-drawer-close" {...props} />;
}

// A right-hand sheet: a rounded panel inside 8 px of margin, at most 416 px
// wide, sliding in over a fading overlay. On close, focus goes back to
// whatever opened it.
export function SideDrawerContent({
  className,
  children,
  ref,
  onCloseAutoFocus,
  onFocus,
  ...rest
}: ComponentProps<typeof DialogPrimitive.Content>) {
  const focusReturn = useFocusReturn({ onCloseAutoFocus, onFocus });
  const contentRef = useMemo(() => mergeRefs(ref, focusReturn.ref), [ref, focusReturn.ref]);
  return (
    <DialogPrimitive.Portal>
      <DialogPrimitive.Overlay
        data-slot="side-drawer-overlay"
        className={cn(
          "fixed inset-0 z-50 bg-overlay",
          "data-[state=open]:animate-fade-in data-[state=closed]:animate-fade-out motion-reduce:animate-none",
        )}
      />
      <DialogPrimitive.Content
        data-slot="side-drawer"
        className={cn(
          "fixed inset-y-2 right-2 z-50 flex w-[calc(100%-16px)] max-w-[416px] flex-col overflow-hidden",
          "rounded-20 bg-bg-white-0 shadow-regular-md outline-none",
          "data-[state=open]:animate-drawer-in data-[state=closed]:animate-drawer-out motion-reduce:animate-none",
          className,
        )}
        {...rest}
        ref={contentRef}
        onFocus={focusReturn.onFocus}
        onCloseAutoFocus={focusReturn.onCloseAutoFocus}
      >
        {children}
      </DialogPrimitive.Content>
    </DialogPrimitive.Portal>
  );
}

export function SideDrawerTitle({ className, ...rest }: ComponentProps<typeof DialogPrimitive.Title>) {
  return <DialogPrimitive.Title data-slot="side-drawer-title" className={cn("text-label-lg text-text-strong-950", className)} {...rest} />;
}

export function SideDrawerDescription({ className, ...rest }: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description
      data-slot="side-drawer-description"
      className={cn("text-paragraph-sm text-text-sub-600", className)}
      {...rest}
    />
  );
}
