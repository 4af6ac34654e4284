import { useLayoutEffect, useMemo, useRef, type RefObject } from "react";

// "Показать ещё" keeps the keyboard while its rows load (it is busy, not
// disabled); when the last rows take the button away, focus would fall to the
// page, so the first of the new rows takes it. `focusable` finds, inside the
// container, the control of each row in order.
export function useShowMoreFocus(shown: number, container: RefObject<HTMLElement | null>, focusable: string) {
  const from = useRef<number | null>(null);
  useLayoutEffect(() => {
    const first = from.current;
    if (first === null || shown <= first) return;
    from.current = null;
    const active = document.activeElement;
    if (active !== null && active !== document.body) return;
    container.current?.querySelectorAll<HTMLElement>(focusable)[first]?.focus();
  }, [shown, container, focusable]);
  return useMemo(
    () => ({
      // Called as the button is pressed, with the number of rows shown then.
      pressed: (count: number) => {
        from.current = count;
      },
      forget: () => {
        from.current = null;
      },
    }),
    [],
  );
}
