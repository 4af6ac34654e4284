import { X } from "lucide-react";
import { Dialog as DialogPrimitive } from "radix-ui";
import { useMemo, type ComponentProps, type ElementType, type ReactNode } from "react";
import { CompactButtonIcon, CompactButtonRoot } from "./CompactButton";
import { useFocusReturn } from "./focusReturn";
import { IconTile } from "./IconTile";
import { cn, mergeRefs } from "./utils";

export const ModalRoot = DialogPrimitive.Root;
export const ModalPortal = DialogPrimitive.Portal;

export function ModalTrigger(props: ComponentProps<typeof DialogPrimitive.Trigger>) {
  return <DialogPrimitive.Trigger data-slot="modal-trigger" {...props} />;
}

export function ModalClose(props: ComponentProps<typeof DialogPrimitive.Close>) {
  return <DialogPrimitive.Close data-slot="modal-close" {...props} />;
}

// The dimmed, blurred ground; it also centres the dialog and scrolls a tall one.
export function ModalOverlay({ className, ...rest }: ComponentProps<typeof DialogPrimitive.Overlay>) {
  return (
    <DialogPrimitive.Overlay
      data-slot="modal-overlay"
      className={cn(
        "fixed inset-0 z-50 flex flex-col items-center justify-center overflow-y-auto bg-overlay p-4 backdrop-blur-[10px]",
        "data-[state=open]:animate-fade-in data-[state=closed]:animate-fade-out motion-reduce:animate-none",
        className,
      )}
      {...rest}
    />
  );
}

export type ModalContentProps = ComponentProps<typeof DialogPrimitive.Content> & {
  // The close button "Закрыть" at the top right.
  showClose?: boolean;
  overlayClassName?: string;
};

// On close, focus goes back to whatever opened the dialog. A dialog is never taller than the
// window: its body scrolls inside, while its header and footer stay in view (a form around body
// and footer passes the bound on).
export function ModalContent({
  className,
  overlayClassName,
  children,
  showClose = true,
  ref,
  onCloseAutoFocus,
  onFocus,
  ...rest
}: ModalContentProps) {
  const focusReturn = useFocusReturn({ onCloseAutoFocus, onFocus });
  const contentRef = useMemo(() => mergeRefs(ref, focusReturn.ref), [ref, focusReturn.ref]);
  return (
    <ModalPortal>
      <ModalOverlay className={overlayClassName}>
        <DialogPrimitive.Content
          data-slot="modal-content"
          className={cn(
            "relative flex max-h-full w-full max-w-[400px] shrink-0 flex-col rounded-20 bg-bg-white-0 shadow-regular-md outline-none",
            "[&>form]:flex [&>form]:min-h-0 [&>form]:flex-col",
            "data-[state=open]:animate-dialog-in motion-reduce:animate-none",
            className,
          )}
          {...rest}
          ref={contentRef}
          onFocus={focusReturn.onFocus}
          onCloseAutoFocus={focusReturn.onCloseAutoFocus}
        >
          {children}
          {showClose && (
            <DialogPrimitive.Close asChild data-slot="modal-close">
              <CompactButtonRoot variant="ghost" size="large" aria-label="Закрыть" className="absolute top-4 right-4">
                <CompactButtonIcon as={X} />
              </CompactButtonRoot>
            </DialogPrimitive.Close>
          )}
        </DialogPrimitive.Content>
      </ModalOverlay>
    </ModalPortal>
  );
}

export type ModalHeaderProps = Omit<ComponentProps<"div">, "title"> & {
  icon?: ElementType;
  title?: ReactNode;
  description?: ReactNode;
};

export function ModalHeader({ icon, title, description, className, children, ...rest }: ModalHeaderProps) {
  return (
    <div
      data-slot="modal-header"
      className={cn("relative flex items-start gap-3.5 border-b border-stroke-soft-200 py-4 pr-14 pl-5", className)}
      {...rest}
    >
      {icon && <IconTile icon={icon} size={40} tone="surface" />}
      {(title !== undefined || description !== undefined) && (
        <div className="flex min-w-0 flex-1 flex-col gap-1">
          {title !== undefined && <ModalTitle>{title}</ModalTitle>}
          {description !== undefined && <ModalDescription>{description}</ModalDescription>}
        </div>
      )}
      {children}
    </div>
  );
}

export function ModalTitle({ className, ...rest }: ComponentProps<typeof DialogPrimitive.Title>) {
  return <DialogPrimitive.Title data-slot="modal-title" className={cn("text-label-sm text-text-strong-950", className)} {...rest} />;
}

export function ModalDescription({ className, ...rest }: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description data-slot="modal-description" className={cn("text-paragraph-xs text-text-sub-600", className)} {...rest} />
  );
}

export function ModalBody({ className, ...rest }: ComponentProps<"div">) {
  return <div data-slot="modal-body" className={cn("min-h-0 overflow-y-auto overscroll-contain p-5", className)} {...rest} />;
}

export function ModalFooter({ className, ...rest }: ComponentProps<"div">) {
  return (
    <div
      data-slot="modal-footer"
      className={cn("flex items-center justify-between gap-3 border-t border-stroke-soft-200 px-5 py-4", className)}
      {...rest}
    />
  );
}

// The line under a dialog's fields that says why its last action failed.
export function ModalError({ className, ...rest }: ComponentProps<"p">) {
  return <p role="alert" className={cn("text-paragraph-sm text-error-base", className)} {...rest} />;
}
