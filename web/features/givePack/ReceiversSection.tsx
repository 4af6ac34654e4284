import { Check } from "lucide-react";
import { type ReactNode } from "react";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { cn } from "../../frame/kit/utils";
import { callerDisplay, callerStatus, ReceiverList, shortListLimit, useStaffCallers } from "../staff";
import type { Caller } from "../../lib/records";
import { RetryLine } from "./SourceSection";

interface ReceiversSectionProps {
  callers: ReturnType<typeof useStaffCallers>;
  receivers: readonly Caller[];
  chosen: readonly number[];
  pool: boolean;
  disabled: boolean;
  onToggle: (id: number) => void;
}

export function ReceiversSection({ callers, receivers, chosen, pool, disabled, onToggle }: ReceiversSectionProps) {
  const now = new Date();
  let body: ReactNode;
  if (callers.isPending) {
    body = (
      <div className="flex gap-2">
        {[0, 1, 2].map((i) => (
          <Skeleton key={i} delay={i * 60} className="h-7 w-24 rounded-lg" />
        ))}
      </div>
    );
  } else if (callers.isError && !callers.data) {
    body = <RetryLine text="Сотрудники не загрузились" retry={() => void callers.refetch()} />;
  } else if (receivers.length === 0) {
    body = <p className="text-paragraph-sm text-text-sub-600">Сотрудников пока нет — база уйдёт в общий пул.</p>;
  } else {
    const hint = pool
      ? "Базу из пула получает один сотрудник"
      : chosen.length === 0
        ? "Никого не выбрали — база уйдёт в общий пул, выдадите позже"
        : chosen.length === 1
          ? null
          : "Поровну между выбранными — у каждого и мобильные, и городские";
    // Past a few dozen callers, chips would fill screens: a list filtered as typed instead.
    const list =
      receivers.length > shortListLimit ? (
        <ReceiverList
          receivers={receivers}
          poolValue={null}
          chosen={chosen.map(String)}
          onPick={(value) => onToggle(Number(value))}
          multiple={!pool}
          disabled={disabled}
          now={now}
        />
      ) : (
        <div role="group" aria-label="Кому" className="flex flex-wrap gap-2">
          {receivers.map((caller) => {
            const on = chosen.includes(caller.id);
            const status = callerStatus(caller, now);
            const name = callerDisplay(caller).name;
            return (
              <button
                key={caller.id}
                type="button"
                role="checkbox"
                aria-checked={on}
                disabled={disabled}
                onClick={() => onToggle(caller.id)}
                className={cn(
                  "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset ring-stroke-soft-200",
                  "text-text-strong-950 outline-none transition duration-200 ease-out hover:bg-bg-weak-50 focus-visible:shadow-focus-primary",
                  "disabled:pointer-events-none disabled:opacity-60",
                  on && "bg-primary-alpha-10 ring-primary-base",
                )}
              >
                {on ? <Check aria-hidden="true" className="size-3.5 text-primary-base" /> : <StatusDot tone={status.tone} size={6} />}
                {name}
                {caller.state !== "active" && <span className="text-text-sub-600">{` · ${status.label}`}</span>}
              </button>
            );
          })}
        </div>
      );
    body = (
      <>
        {list}
        {hint && <p className="text-paragraph-xs text-text-sub-600">{hint}</p>}
      </>
    );
  }
  return (
    <div className="flex flex-col gap-2">
      <span className="text-label-sm text-text-strong-950">Кому</span>
      {body}
    </div>
  );
}
