import { AnimatePresence, motion, useReducedMotion } from "motion/react";
import { formatNumber } from "../../lib/format";
import { ButtonRoot } from "../../frame/kit/Button";
import { Kbd } from "../../frame/kit/Kbd";
import { Tooltip } from "../../frame/kit/Tooltip";

export const orgMobileWholeHint =
  "Сотруднику — только отмеченные галочками: всю выборку «Мобильный организации» выдача пока не принимает";

export interface PlacesSelectionToolbarProps {
  shown: boolean;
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
  const { whole, chosen, matched, allShownChosen, orgMobileTab, handingOff, exporting } = props;
  const still = useReducedMotion();
  const count = whole ? (matched ?? 0) : chosen;
  const offerWhole = !whole && allShownChosen && matched !== null && matched > chosen;
  const giveBlocked = whole && orgMobileTab;
  return (
    <AnimatePresence>
      {props.shown && (
        <motion.div
          role="toolbar"
          aria-label="Выбранные места"
          data-slot="places-selection-toolbar"
          initial={still ? { opacity: 0 } : { opacity: 0, y: 12 }}
          animate={{ opacity: 1, y: 0 }}
          exit={still ? { opacity: 0 } : { opacity: 0, y: 8 }}
          transition={{ duration: 0.2, ease }}
          className="fixed bottom-5 left-1/2 z-40 flex items-center gap-3 rounded-2xl bg-bg-strong-950 px-4 py-2.5 text-paragraph-sm text-text-white-0 shadow-regular-md"
          style={{ x: "-50%" }}
        >
          <span data-slot="selection-count" className="whitespace-nowrap">
            {whole ? `Все по фильтру ${formatNumber(matched ?? 0)}` : `Выбрано ${formatNumber(chosen)}`}
            {offerWhole && ` из ${formatNumber(matched ?? 0)}`}
          </span>
          {offerWhole && (
            <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" onClick={props.onWhole}>
              Все {formatNumber(matched ?? 0)}
            </ButtonRoot>
        )}
        <ButtonRoot variant="primary" mode="filled" size="xxsmall" disabled={handingOff || count === 0} onClick={props.onBothub}>
          {handingOff ? "Готовлю…" : "В BotHub"}
        </ButtonRoot>
        <Tooltip content={giveBlocked ? orgMobileWholeHint : undefined}>
          <span tabIndex={giveBlocked ? 0 : undefined}>
            <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" disabled={count === 0 || giveBlocked} onClick={props.onGive}>
              Сотруднику…
            </ButtonRoot>
          </span>
        </Tooltip>
        <ButtonRoot variant="neutral" mode="stroke" size="xxsmall" disabled={handingOff || exporting || count === 0} onClick={props.onExport}>
          {exporting ? "Готовлю…" : "Выгрузить"}
        </ButtonRoot>
        <ButtonRoot variant="neutral" mode="ghost" size="xxsmall" className="text-text-white-0" onClick={props.onClear}>
          Снять <Kbd>Esc</Kbd>
        </ButtonRoot>
      </motion.div>
      )}
    </AnimatePresence>
  );
}

