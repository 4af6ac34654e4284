import { AnimatePresence, motion, useReducedMotion } from "motion/react";
import { useCallback, useRef, type FocusEvent, type KeyboardEvent } from "react";
import { formatNumber } from "../../lib/format";
import { ButtonRoot } from "../../frame/kit/Button";
import { Kbd } from "../../frame/kit/Kbd";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";

export const orgMobileWholeHint = "Сотруднику — только отмеченные галочками: всю выборку «Мобильный организации» выдача пока не принимает";

const focusable = "button, [href], input, select, textarea, [tabindex]";

function tabbables(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(focusable)).filter(
    (el) => el.tabIndex >= 0 && !el.matches(":disabled") && !el.closest("[inert], [aria-hidden=true]") && el.getClientRects().length > 0,
  );
}

const plainTab = (event: KeyboardEvent) => event.key === "Tab" && !event.altKey && !event.ctrlKey && !event.metaKey;

// The toolbar floats at the bottom but is written after a long table. For the
// keyboard it stands right after the check box that was ticked: Tab from a
// chosen row's check box enters the bar, and Tab or Shift+Tab out of the bar
// lands back beside that check box.
export function useToolbarHop() {
  const bar = useRef<HTMLDivElement>(null);
  const origin = useRef<HTMLElement | null>(null);

  const enterFrom = (event: KeyboardEvent<HTMLElement>) => {
    if (!plainTab(event) || event.shiftKey || !bar.current) return;
    const first = tabbables(bar.current)[0];
    if (!first) return;
    event.preventDefault();
    origin.current = event.currentTarget;
    first.focus();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const from = origin.current;
    const root = bar.current;
    if (!plainTab(event) || !from?.isConnected || !root) return;
    const inside = tabbables(root);
    const at = inside.indexOf(document.activeElement as HTMLElement);
    if (event.shiftKey && at === 0) {
      event.preventDefault();
      from.focus();
    } else if (!event.shiftKey && at === inside.length - 1) {
      const next = tabbables(document.body).find(
        (el) => !root.contains(el) && Boolean(from.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING) && !from.contains(el),
      );
      if (!next) return;
      event.preventDefault();
      next.focus();
    }
  };

  // Reached by plain Tab order (from the end of the page), it is an ordinary bar.
  const onBlur = (event: FocusEvent<HTMLDivElement>) => {
    if (!bar.current?.contains(event.relatedTarget)) origin.current = null;
  };

  // When the bar goes away under the keyboard, focus goes back to the row it came from.
  const leave = useCallback(() => {
    const from = origin.current;
    if (from?.isConnected && bar.current?.contains(document.activeElement)) from.focus();
  }, []);

  return { bar, enterFrom, leave, barProps: { onKeyDown, onBlur } };
}

export type ToolbarHop = ReturnType<typeof useToolbarHop>;

export interface PlacesSelectionToolbarProps {
  shown: boolean;
  barRef: ToolbarHop["bar"];
  barProps: ToolbarHop["barProps"];
  // With the place card open the bar moves into the free space left of the
  // sheet and stays above its overlay.
  besideDrawer: boolean;
  whole: boolean;
  chosen: number;
  matched: number | null;
  allShownChosen: boolean;
  orgMobileTab: boolean;
  handingOff: boolean;
  exporting: boolean;
  onWhole: () => void;
  onBothub: () => void;
  onGive: () => void;
  onExport: () => void;
  onClear: () => void;
}

const ease = [0.32, 0.72, 0, 1] as const;

export function PlacesSelectionToolbar(props: PlacesSelectionToolbarProps) {
  const { shown, barRef, barProps, besideDrawer, whole, chosen, matched, allShownChosen, orgMobileTab, handingOff, exporting } = props;
  const { onWhole, onBothub, onGive, onExport, onClear } = props;
  const still = useReducedMotion();
  const count = whole ? (matched ?? 0) : chosen;
  const offerWhole = !whole && allShownChosen && matched !== null && matched > chosen;
  const giveBlocked = whole && orgMobileTab;
  // "Все N" goes away once pressed; the count that now reads "Все по фильтру" takes the keyboard.
  const countRef = useRef<HTMLSpanElement>(null);
  const chooseWhole = () => {
    countRef.current?.focus();
    onWhole();
  };
  return (
    <AnimatePresence>
      {shown && (
        <motion.div
          role="toolbar"
          aria-label="Выбранные места"
          data-slot="places-selection-toolbar"
          initial={still ? { opacity: 0 } : { opacity: 0, y: 12 }}
          animate={{ opacity: 1, y: 0 }}
          exit={still ? { opacity: 0 } : { opacity: 0, y: 8 }}
          transition={{ duration: 0.2, ease }}
          ref={barRef}
          {...barProps}
          data-beside-drawer=""
          className={cn(
            "glass-float fixed bottom-5 flex items-center gap-3 rounded-2xl px-4 py-2.5 text-paragraph-sm text-text-strong-950",
            besideDrawer ? "pointer-events-auto z-[51] left-[calc((100%_-_424px)/2)]" : "z-40 left-1/2",
          )}
          style={{ x: "-50%" }}
        >
          <span
            ref={countRef}
            tabIndex={-1}
            data-slot="selection-count"
            className="whitespace-nowrap rounded outline-none focus-visible:shadow-focus-primary"
          >
            {whole ? `Все по фильтру ${formatNumber(matched ?? 0)}` : `Выбрано ${formatNumber(chosen)}`}
            {offerWhole && ` из ${formatNumber(matched)}`}
          </span>
          {offerWhole && (
            <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={chooseWhole}>
              Все {formatNumber(matched)}
            </ButtonRoot>
          )}
          <ButtonRoot
            variant="primary"
            mode="filled"
            size="xxsmall"
            busy={handingOff}
            disabled={!handingOff && count === 0}
            onClick={onBothub}
          >
            {handingOff ? "Готовлю…" : "В BotHub"}
          </ButtonRoot>
          <Tooltip content={giveBlocked ? orgMobileWholeHint : undefined}>
            <span tabIndex={giveBlocked ? 0 : undefined}>
              <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" disabled={count === 0 || giveBlocked} onClick={onGive}>
                Сотруднику…
              </ButtonRoot>
            </span>
          </Tooltip>
          <ButtonRoot
            variant="neutral"
            mode="stroke"
            size="xxsmall"
            busy={handingOff || exporting}
            disabled={!handingOff && !exporting && count === 0}
            onClick={onExport}
          >
            {exporting ? "Готовлю…" : "Выгрузить"}
          </ButtonRoot>
          <ButtonRoot variant="neutral" mode="ghost" size="xxsmall" onClick={onClear}>
            Снять <Kbd>Esc</Kbd>
          </ButtonRoot>
        </motion.div>
      )}
    </AnimatePresence>
  );
}
