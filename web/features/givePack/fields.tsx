import { Check } from "lucide-react";
import { type ReactNode } from "react";
import { InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot, LabelSub } from "../../frame/kit/Label";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";

export function Field({ label, note, id, children }: { label: string; note?: string; id: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1">
      <LabelRoot htmlFor={id}>
        {label}
        {note && <LabelSub className="ml-1">{note}</LabelSub>}
      </LabelRoot>
      <InputRoot size="small">
        <InputWrapper>{children}</InputWrapper>
      </InputRoot>
    </div>
  );
}

interface ToggleChipProps {
  pressed: boolean;
  onPressedChange: (pressed: boolean) => void;
  tooltip: string;
  gold?: boolean;
  disabled?: boolean;
  children: ReactNode;
}

export function ToggleChip({ pressed, onPressedChange, tooltip, gold, disabled, children }: ToggleChipProps) {
  return (
    <Tooltip content={tooltip}>
      <button
        type="button"
        aria-pressed={pressed}
        disabled={disabled}
        onClick={() => onPressedChange(!pressed)}
        className={cn(
          "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset ring-stroke-soft-200",
          "text-text-sub-600 outline-none transition duration-200 ease-out hover:bg-bg-weak-50 focus-visible:shadow-focus-primary",
          "disabled:pointer-events-none disabled:opacity-60",
          pressed && !gold && "bg-primary-alpha-10 text-primary-base ring-primary-base",
          pressed && gold && "bg-away-lighter text-away-dark ring-away-base",
        )}
      >
        {pressed && <Check aria-hidden="true" className="size-3.5" />}
        {children}
      </button>
    </Tooltip>
  );
}
