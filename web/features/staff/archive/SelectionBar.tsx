import { AnimatePresence, motion } from "motion/react";
import { usePrefersReducedMotion } from "../../../frame/kit/usePrefersReducedMotion";
import { AnimatedNumber } from "../../../frame/kit/AnimatedNumber";
import { ButtonRoot } from "../../../frame/kit/Button";
import { Kbd } from "../../../frame/kit/Kbd";

export function SelectionBar({ count, onReturn, onClear }: { count: number; onReturn: () => void; onClear: () => void }) {
  const reduce = usePrefersReducedMotion();
  const ease = [0.32, 0.72, 0, 1] as const;
  return (
    <AnimatePresence>
      {count > 0 && (
        <motion.div
          data-slot="selection-bar"
          role="toolbar"
          aria-label="Выбранные клиенты"
          initial={{ opacity: 0, y: reduce ? 0 : 12 }}
          animate={{ opacity: 1, y: 0 }}
          exit={{ opacity: 0, y: reduce ? 0 : 8 }}
          transition={{ duration: 0.2, ease }}
          className="fixed bottom-6 left-1/2 z-40 flex items-center gap-3 rounded-2xl bg-bg-strong-950 px-4 py-2.5 text-static-white shadow-regular-md"
          style={{ x: "-50%" }}
        >
          <span className="text-label-sm">
            {"Выбрано "}
            <AnimatedNumber value={count} />
          </span>
          <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={onReturn}>
            Вернуть в работу
          </ButtonRoot>
          <ButtonRoot variant="neutral" mode="ghost" size="xsmall" className="text-static-white" onClick={onClear}>
            Снять
            <Kbd>Esc</Kbd>
          </ButtonRoot>
        </motion.div>
      )}
    </AnimatePresence>
  );
}
