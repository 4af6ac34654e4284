import { CircleAlert, CircleCheck, Info, TriangleAlert, X } from "lucide-react";
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ComponentProps,
  type ElementType,
  type ReactNode,
} from "react";
import { ButtonRoot } from "./Button";
import { CompactButtonIcon, CompactButtonRoot } from "./CompactButton";
import { cn, tv } from "./utils";

export type ToastVariant = "default" | "info" | "success" | "warning" | "error";

export interface ToastAction {
  label: ReactNode;
  onClick: () => void;
}

export interface ToastOptions {
  id?: string;
  title?: ReactNode;
  description?: ReactNode;
  variant?: ToastVariant;
  // Milliseconds until the toast goes by itself; 0 keeps it until dismissed.
  duration?: number;
  action?: ToastAction;
}

export interface ToastRecord extends ToastOptions {
  id: string;
}

export interface ToastApi {
  toasts: readonly ToastRecord[];
  toast: (options: ToastOptions) => string;
  dismiss: (id: string) => void;
}

export const toastOutsideProviderText = "Toast.useToast вызывают только внутри <Toast.Provider>";

const ToastContext = createContext<ToastApi | null>(null);

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (!api) throw new Error(toastOutsideProviderText);
  return api;
}

const newToastId = () => `toast-${Date.now()}-${Math.random().toString(36).slice(2, 7).padEnd(5, "0")}`;

export interface ToastProviderProps {
  children: ReactNode;
  duration?: number;
  limit?: number;
}

// Keeps the list and one timer per toast. The list is held in a ref as well,
// so adding can drop the oldest and stop their timers outside a state updater.
export function ToastProvider({ children, duration = 5000, limit = 5 }: ToastProviderProps) {
  const [toasts, setToasts] = useState<readonly ToastRecord[]>([]);
  const list = useRef<readonly ToastRecord[]>([]);
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  const commit = useCallback((next: readonly ToastRecord[]) => {
    list.current = next;
    setToasts(next);
  }, []);

  const stopTimer = useCallback((id: string) => {
    const timer = timers.current.get(id);
    if (timer !== undefined) clearTimeout(timer);
    timers.current.delete(id);
  }, []);

  const dismiss = useCallback(
    (id: string) => {
      stopTimer(id);
      commit(list.current.filter((t) => t.id !== id));
    },
    [commit, stopTimer],
  );

  const toast = useCallback(
    (options: ToastOptions) => {
      const id = options.id ?? newToastId();
      stopTimer(id);
      const next = [...list.current.filter((t) => t.id !== id), { ...options, id }];
      const dropped = next.length > limit ? next.slice(0, next.length - limit) : [];
      for (const old of dropped) stopTimer(old.id);
      commit(next.slice(dropped.length));
      const lifetime = options.duration ?? duration;
      if (lifetime > 0)
        timers.current.set(
          id,
          setTimeout(() => dismiss(id), lifetime),
        );
      return id;
    },
    [commit, dismiss, duration, limit, stopTimer],
  );

  useEffect(() => {
    const running = timers.current;
    return () => {
      running.forEach((timer) => clearTimeout(timer));
      running.clear();
    };
  }, []);

  const api = useMemo(() => ({ toasts, toast, dismiss }), [toasts, toast, dismiss]);
  return <ToastContext.Provider value={api}>{children}</ToastContext.Provider>;
}

export type ToastPlacement = "top-right" | "bottom-right" | "bottom-center";

export const toastViewportVariants = tv({
  base: "pointer-events-none fixed z-[80] flex w-[calc(100%-32px)] flex-col gap-2 outline-none",
  variants: {
    placement: {
      "top-right": "top-4 right-4 max-w-[380px] sm:top-6 sm:right-6",
      "bottom-right": "right-6 bottom-24 max-w-[320px]",
      "bottom-center": "bottom-[92px] left-1/2 max-w-[300px] -translate-x-1/2",
    },
    wide: { true: "" },
  },
  compoundVariants: [{ placement: ["bottom-right", "bottom-center"], wide: true, class: "max-w-[460px]" }],
  defaultVariants: { placement: "top-right" },
});

export type ToastViewportProps = Omit<ComponentProps<"ol">, "children"> & {
  placement?: ToastPlacement;
  wide?: boolean;
};

// The provider's toasts as a polite region, newest last.
export function ToastViewport({ placement, wide, className, ...rest }: ToastViewportProps) {
  const { toasts, dismiss } = useToast();
  return (
    <ol
      data-slot="toast-viewport"
      role="region"
      aria-label="Уведомления"
      aria-live="polite"
      className={toastViewportVariants({ placement, wide, class: className })}
      {...rest}
    >
      {toasts.map((t) => (
        <ToastRoot key={t.id} variant={t.variant}>
          <ToastIcon variant={t.variant} />
          <ToastContent>
            {t.title !== undefined && <ToastTitle>{t.title}</ToastTitle>}
            {t.description !== undefined && <ToastDescription>{t.description}</ToastDescription>}
            {t.action && (
              <ToastAction
                onClick={() => {
                  t.action?.onClick();
                  dismiss(t.id);
                }}
              >
                {t.action.label}
              </ToastAction>
            )}
          </ToastContent>
          <ToastClose onClick={() => dismiss(t.id)} />
        </ToastRoot>
      ))}
    </ol>
  );
}

export type ToastRootProps = ComponentProps<"li"> & { variant?: ToastVariant };

export function ToastRoot({ variant = "default", className, ...rest }: ToastRootProps) {
  return (
    <li
      data-slot="toast"
      data-variant={variant}
      className={cn(
        "pointer-events-auto flex w-full items-start gap-3 rounded-xl bg-bg-white-0 p-3 shadow-regular-md ring-1 ring-inset ring-stroke-soft-200",
        "animate-toast-in motion-reduce:animate-none",
        className,
      )}
      {...rest}
    />
  );
}

const toastIcons: Record<ToastVariant, { icon: ElementType; tint: string }> = {
  default: { icon: Info, tint: "text-information-base" },
  info: { icon: Info, tint: "text-information-base" },
  success: { icon: CircleCheck, tint: "text-success-base" },
  warning: { icon: TriangleAlert, tint: "text-warning-base" },
  error: { icon: CircleAlert, tint: "text-error-base" },
};

export function ToastIcon({ variant = "default", className, ...rest }: ComponentProps<"svg"> & { variant?: ToastVariant }) {
  const { icon: Icon, tint } = toastIcons[variant];
  return <Icon data-slot="toast-icon" aria-hidden="true" className={cn("size-5 shrink-0", tint, className)} {...rest} />;
}

export function ToastContent({ className, ...rest }: ComponentProps<"div">) {
  return <div data-slot="toast-content" className={cn("flex min-w-0 flex-1 flex-col items-start gap-1", className)} {...rest} />;
}

export function ToastTitle({ className, ...rest }: ComponentProps<"div">) {
  return <div data-slot="toast-title" className={cn("text-label-sm text-text-strong-950", className)} {...rest} />;
}

export function ToastDescription({ className, ...rest }: ComponentProps<"div">) {
  return <div data-slot="toast-description" className={cn("text-paragraph-xs break-words text-text-sub-600", className)} {...rest} />;
}

export function ToastAction({ className, ...rest }: ComponentProps<"button">) {
  return (
    <ButtonRoot
      data-slot="toast-action"
      variant="primary"
      mode="filled"
      size="xsmall"
      type="button"
      className={cn("mt-1", className)}
      {...rest}
    />
  );
}

export function ToastClose({ className, ...rest }: ComponentProps<"button">) {
  return (
    <CompactButtonRoot
      data-slot="toast-close"
      variant="ghost"
      size="large"
      aria-label="Закрыть уведомление"
      className={className}
      {...rest}
    >
      <CompactButtonIcon as={X} />
    </CompactButtonRoot>
  );
}
