import { useCallback, useEffect, useRef, useState } from "react";
import { copyText } from "./copyText";

export type CopyOutcome = "idle" | "done" | "failed";

// How long a copy button reads "Скопировано" or "Не скопировалось".
export const copyFeedbackMs = 2000;

export interface CopyFeedback {
  state: CopyOutcome;
  copy: (text: string) => Promise<boolean>;
  // Control of the kit Tooltip that carries the hint to copy by hand.
  hint: {
    open: boolean;
    onOpenChange: (open: boolean) => void;
    onEscapeKeyDown: () => void;
  };
}

// A copy button's feedback: the result for a while, then its own label again.
// The hint to copy by hand opens by itself while the failure shows (the click
// that copied has just closed any tooltip, so hovering alone would not bring it
// back), and after a failure it also opens on hover or keyboard focus until a
// copy works.
export function useCopyFeedback(revertMs: number = copyFeedbackMs): CopyFeedback {
  const [state, setState] = useState<CopyOutcome>("idle");
  const [lastFailed, setLastFailed] = useState(false);
  const [pointed, setPointed] = useState(false);
  const [dismissed, setDismissed] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const latest = useRef(0);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  const copy = useCallback(
    async (text: string) => {
      const mine = ++latest.current;
      clearTimeout(timer.current);
      const done = await copyText(text);
      // An older copy that ends late, or one that ends after the button is gone, changes nothing.
      if (!mounted.current || mine !== latest.current) return done;
      setState(done ? "done" : "failed");
      setLastFailed(!done);
      setDismissed(false);
      timer.current = setTimeout(() => setState("idle"), revertMs);
      return done;
    },
    [revertMs],
  );

  const onOpenChange = useCallback((open: boolean) => {
    setPointed(open);
    if (open) setDismissed(false);
  }, []);
  const onEscapeKeyDown = useCallback(() => setDismissed(true), []);

  return {
    state,
    copy,
    hint: { open: !dismissed && (state === "failed" || (lastFailed && pointed)), onOpenChange, onEscapeKeyDown },
  };
}
