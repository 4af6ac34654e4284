import { Component, type ReactNode } from "react";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusBadge } from "../../frame/kit/Status";
import type { Caller } from "../../lib/records";
import { callerStatus } from "./callerText";

export function CallerStatusBadge({ caller, now }: { caller: Caller; now: Date }) {
  const status = callerStatus(caller, now);
  return <StatusBadge data-slot="caller-status" tone={status.tone} label={status.label} live={status.live} />;
}

// Placeholder rows while a staff list loads.
export function StaffListSkeleton({ rows = 3 }: { rows?: number }) {
  return (
    <div data-slot="staff-list-skeleton" aria-busy="true" className="flex flex-col divide-y divide-stroke-soft-200">
      {Array.from({ length: rows }, (_, i) => (
        <div key={i} className="flex items-center gap-3 py-3">
          <div className="flex flex-1 flex-col gap-1.5">
            <Skeleton delay={i * 60} className="h-3.5 w-2/5" />
            <Skeleton delay={i * 60} className="h-3 w-3/5" />
          </div>
          <Skeleton delay={i * 60} className="h-5 w-16 rounded-md" />
          <Skeleton delay={i * 60} className="h-3 w-10" />
        </div>
      ))}
    </div>
  );
}

interface CardBoundaryProps {
  // A new value (the data's update time) lets the card try again by itself.
  resetKey: unknown;
  fallback: (error: unknown, retry: () => void) => ReactNode;
  onRetry: () => void;
  children: ReactNode;
}

// One card that cannot draw what it got fails alone: it shows its failure and
// "Повторить" in its place, and the other cards stay.
export class CardBoundary extends Component<CardBoundaryProps, { error: unknown; failed: boolean; resetKey: unknown }> {
  override state = { error: null as unknown, failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(error: unknown) {
    return { error, failed: true };
  }

  static getDerivedStateFromProps(props: CardBoundaryProps, state: { resetKey: unknown }) {
    return props.resetKey !== state.resetKey ? { error: null, failed: false, resetKey: props.resetKey } : null;
  }

  private retry = () => {
    this.setState({ error: null, failed: false });
    this.props.onRetry();
  };

  override render() {
    return this.state.failed ? this.props.fallback(this.state.error, this.retry) : this.props.children;
  }
}
