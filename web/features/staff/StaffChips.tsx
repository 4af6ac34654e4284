import { Copy, Phone, Smartphone } from "lucide-react";
import { BadgeRoot, type BadgeColor } from "../../frame/kit/Badge";
import { copyText } from "../../frame/kit/copyText";
import { useNotify } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn, focusRing } from "../../frame/kit/utils";
import { formatPhoneRu } from "../../lib/format";
import { touchMarkText, touchSummary } from "./touchMarks";
import { isMobileKind, outcomeLabel, outcomeTone, phoneKindLabel } from "./vocabulary";
import type { Tone } from "../../lib/vocab";

export const toneColor: Record<Tone, BadgeColor> = {
  success: "green",
  warning: "orange",
  error: "red",
  feature: "purple",
  information: "blue",
  away: "yellow",
  faded: "gray",
};

export function ToneBadge({ tone, children, className }: { tone: Tone; children: string; className?: string }) {
  return (
    <BadgeRoot variant="lighter" size="medium" color={toneColor[tone]} className={className}>
      {children}
    </BadgeRoot>
  );
}

export function OutcomeBadge({ outcome }: { outcome: string | null }) {
  return <ToneBadge tone={outcomeTone(outcome)}>{outcomeLabel(outcome)}</ToneBadge>;
}

// A copyable number; its click stays with the chip and never opens the row.
export function PhoneChip({ phone, kind }: { phone: string; kind?: string | null }) {
  const notify = useNotify();
  const number = formatPhoneRu(phone);
  const word = kind ? phoneKindLabel(kind) : null;
  const Icon = kind ? (isMobileKind(kind) ? Smartphone : Phone) : null;
  const colour =
    kind === "director_mobile" ? "text-success-base" : kind === "director_direct" ? "text-information-base" : "text-text-soft-400";
  return (
    <Tooltip content={word ? `${word} · скопировать` : "Скопировать номер"}>
      <button
        type="button"
        data-slot="phone-chip"
        aria-label={`Скопировать номер ${number}${word ? `, ${word}` : ""}`}
        className={cn(
          "group/phone inline-flex h-6 items-center gap-1.5 rounded-md px-1.5 text-label-xs whitespace-nowrap text-text-strong-950 tabular-nums",
          "transition duration-200 ease-out hover:bg-bg-weak-50",
          focusRing.outer,
        )}
        onClick={(event) => {
          event.stopPropagation();
          void copyText(number).then((done) =>
            notify(done ? "Номер скопирован" : "Не удалось скопировать", { variant: done ? "success" : "info" }),
          );
        }}
        onKeyDown={(event) => event.stopPropagation()}
      >
        {Icon && <Icon aria-hidden="true" className={cn("size-3.5 shrink-0", colour)} />}
        {number}
        <Copy
          aria-hidden="true"
          className="size-3 shrink-0 text-text-soft-400 opacity-0 transition group-hover/phone:opacity-100 group-focus-visible/phone:opacity-100"
        />
      </button>
    </Tooltip>
  );
}

// The marks are drawn for the eye; screen readers hear the summary.
export function TouchMarks({ marks, limit }: { marks: unknown; limit: number }) {
  const summary = touchSummary(marks, limit);
  return (
    <Tooltip content={summary}>
      <span
        data-slot="touch-marks"
        role="img"
        aria-label={summary}
        tabIndex={0}
        className={cn(
          "inline-flex h-6 items-center rounded-md bg-bg-weak-50 px-1.5 text-[11px] leading-none tracking-tight",
          focusRing.outer,
        )}
      >
        <span aria-hidden="true">{touchMarkText(marks, limit)}</span>
      </span>
    </Tooltip>
  );
}
