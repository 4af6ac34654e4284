import { useEffect, useState } from "react";

// The text as it was `delayMs` after it last changed; every change restarts
// the wait. The first text counts at once.
export function useSettledText(text: string | null, delayMs = 400): string | null {
  const [settled, setSettled] = useState(text);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(text), delayMs);
    return () => clearTimeout(timer);
  }, [text, delayMs]);
  return settled;
}
