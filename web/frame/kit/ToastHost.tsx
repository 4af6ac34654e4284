import { useCallback, type ReactNode } from "react";
import { ToastProvider, ToastViewport, useToast, type ToastVariant } from "./Toast";

export interface ToastHostProps {
  children: ReactNode;
  placement?: "bottom-right" | "bottom-center";
  wide?: boolean;
}

// A page part's own toasts: short-lived, at most two, in a corner of their own.
export function ToastHost({ children, placement = "bottom-right", wide }: ToastHostProps) {
  return (
    <ToastProvider duration={2000} limit={2}>
      {children}
      <ToastViewport placement={placement} wide={wide} data-slot="toast-host" />
    </ToastProvider>
  );
}

export interface NotifyOptions {
  variant?: ToastVariant;
  duration?: number;
}

// Shows a one-line toast in the nearest toast area.
export function useNotify(): (title: ReactNode, options?: NotifyOptions) => string {
  const { toast } = useToast();
  return useCallback(
    (title, options = {}) => toast({ title, variant: options.variant ?? "info", duration: options.duration ?? 2000 }),
    [toast],
  );
}
