import { Tooltip as TooltipPrimitive } from "radix-ui";
import type { ComponentProps } from "react";

// Opens 100 ms after the pointer rests; the next one opens at once within
// 300 ms of the last closing; the pointer cannot move into a tooltip.
export function TooltipProvider({
  delayDuration = 100,
  skipDelayDuration = 300,
  disableHoverableContent = true,
  ...rest
}: ComponentProps<typeof TooltipPrimitive.Provider>) {
  return (
    <TooltipPrimitive.Provider
      delayDuration={delayDuration}
      skipDelayDuration={skipDelayDuration}
      disableHoverableContent={disableHoverableContent}
      {...rest}
    />
  );
}
