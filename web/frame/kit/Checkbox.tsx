import { Checkbox as CheckboxPrimitive } from "radix-ui";
import { useId, type ComponentProps } from "react";
import { cn } from "./utils";

// Lengths of the drawn marks: they are drawn in by moving the dash offset
// from the length down to 0.
const checkLength = 11.3137;
const mixedLength = 8;

export type CheckboxProps = ComponentProps<typeof CheckboxPrimitive.Root>;

// A 20-px box: a 16-px rounded square in the soft colour holding a 13-px
// square of the white-0 ground that gives way to the primary colour and a drawn mark.
export function Checkbox({ className, ...rest }: CheckboxProps) {
  const shadowId = `checkbox-shadow-${useId().replace(/:/g, "")}`;
  return (
    <CheckboxPrimitive.Root
      data-slot="checkbox"
      className={cn(
        "group/checkbox relative flex size-5 shrink-0 items-center justify-center outline-none focus:outline-none",
        "disabled:pointer-events-none",
        className,
      )}
      {...rest}
    >
      <svg width="20" height="20" viewBox="0 0 20 20" fill="none" aria-hidden="true">
        <defs>
          <filter id={shadowId} x="0" y="0" width="20" height="20" filterUnits="userSpaceOnUse">
            <feDropShadow dx="0" dy="2" stdDeviation="1" floodColor="#1b1c1d" floodOpacity="0.12" />
          </filter>
        </defs>
        <rect
          x="2"
          y="2"
          width="16"
          height="16"
          rx="4"
          className={cn(
            "fill-bg-soft-200 transition duration-200 ease-out",
            "group-hover/checkbox:fill-bg-sub-300 group-focus-visible/checkbox:fill-primary-base",
            "group-data-[state=checked]/checkbox:fill-primary-base group-data-[state=indeterminate]/checkbox:fill-primary-base",
            "group-hover/checkbox:group-data-[state=checked]/checkbox:fill-primary-darker",
            "group-hover/checkbox:group-data-[state=indeterminate]/checkbox:fill-primary-darker",
            "group-disabled/checkbox:fill-bg-soft-200",
          )}
        />
        <rect
          x="3.5"
          y="3.5"
          width="13"
          height="13"
          rx="2.6"
          filter={`url(#${shadowId})`}
          className={cn(
            "fill-bg-white-0 transition duration-200 ease-out",
            "group-data-[state=checked]/checkbox:opacity-0 group-data-[state=indeterminate]/checkbox:opacity-0",
            "group-disabled/checkbox:[filter:none]",
          )}
        />
        <path
          d="M6 10L8.5 12.5L14 7"
          stroke="currentColor"
          strokeWidth="2"
          strokeLinecap="round"
          strokeLinejoin="round"
          strokeDasharray={checkLength}
          strokeDashoffset={checkLength}
          className={cn(
            "text-static-white opacity-0 transition-[stroke-dashoffset] duration-300 ease-out motion-reduce:transition-none",
            "group-data-[state=checked]/checkbox:opacity-100 group-data-[state=checked]/checkbox:[stroke-dashoffset:0]",
            "group-disabled/checkbox:text-text-disabled-300",
          )}
        />
        <path
          d="M6 10H14"
          stroke="currentColor"
          strokeWidth="2"
          strokeLinecap="round"
          strokeDasharray={mixedLength}
          strokeDashoffset={mixedLength}
          className={cn(
            "text-static-white opacity-0 transition-[stroke-dashoffset] duration-300 ease-out motion-reduce:transition-none",
            "group-data-[state=indeterminate]/checkbox:opacity-100 group-data-[state=indeterminate]/checkbox:[stroke-dashoffset:0]",
            "group-disabled/checkbox:text-text-disabled-300",
          )}
        />
      </svg>
    </CheckboxPrimitive.Root>
  );
}
