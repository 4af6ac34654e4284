import { RadioGroup as RadioGroupPrimitive } from "radix-ui";
import { useId, type ComponentProps } from "react";
import { cn } from "./utils";

export function RadioGroup({ className, ...rest }: ComponentProps<typeof RadioGroupPrimitive.Root>) {
  return <RadioGroupPrimitive.Root data-slot="radio-group" className={cn("grid gap-2", className)} {...rest} />;
}

// A soft 16-px circle with a white 13-px core; the chosen item shows a primary
// ring of radius 6 and stroke 4.
export function RadioGroupItem({ className, ...rest }: ComponentProps<typeof RadioGroupPrimitive.Item>) {
  const shadowId = `radio-shadow-${useId().replace(/:/g, "")}`;
  return (
    <RadioGroupPrimitive.Item
      data-slot="radio-group-item"
      className={cn(
        "group/radio relative flex size-5 shrink-0 items-center justify-center outline-none focus:outline-none",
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
        <circle
          cx="10"
          cy="10"
          r="8"
          className={cn(
            "fill-bg-soft-200 transition duration-200 ease-out",
            "group-hover/radio:fill-bg-sub-300 group-focus-visible/radio:fill-primary-base",
            "group-data-[state=checked]/radio:opacity-0",
          )}
        />
        <circle
          cx="10"
          cy="10"
          r="6.5"
          filter={`url(#${shadowId})`}
          className={cn(
            "fill-bg-white-0 transition duration-200 ease-out group-data-[state=checked]/radio:opacity-0",
            "group-disabled/radio:[filter:none]",
          )}
        />
        <circle
          cx="10"
          cy="10"
          r="6"
          strokeWidth="4"
          className={cn(
            "fill-bg-white-0 stroke-primary-base opacity-0 transition duration-200 ease-out",
            "group-data-[state=checked]/radio:opacity-100 group-hover/radio:stroke-primary-darker",
            "group-disabled/radio:stroke-bg-soft-200",
          )}
        />
      </svg>
    </RadioGroupPrimitive.Item>
  );
}
