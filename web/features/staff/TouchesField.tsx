import type { ReactNode } from "react";
import { InputEl, InputRoot, InputWrapper } from "../../frame/kit/Input";
import { LabelRoot } from "../../frame/kit/Label";
import { touchesLimit } from "./addCallerRules";

export interface TouchesFieldProps {
  id: string;
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  // What stands beside a good number (the limit it holds); a wrong one shows the range there.
  aside: (limit: number) => ReactNode;
  // A line under the field.
  children?: ReactNode;
}

// Touches before the archive, a whole number from 5 to 40: the new caller's
// and the caller's settings.
export function TouchesField({ id, value, onChange, disabled, aside, children }: TouchesFieldProps) {
  const limit = touchesLimit(value);
  return (
    <div className="flex flex-col gap-1">
      <LabelRoot htmlFor={id}>Касаний до архива</LabelRoot>
      <div className="flex items-center gap-3">
        <InputRoot size="small" hasError={limit === null} className="w-24 shrink-0">
          <InputWrapper>
            <InputEl
              id={id}
              type="number"
              min={5}
              max={40}
              step={1}
              disabled={disabled}
              hasError={limit === null}
              value={value}
              onChange={(event) => onChange(event.target.value)}
            />
          </InputWrapper>
        </InputRoot>
        {limit === null ? <span className="text-paragraph-xs text-error-base">От 5 до 40</span> : aside(limit)}
      </div>
      {children}
    </div>
  );
}
