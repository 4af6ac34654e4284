import { charactersOf } from "../../lib/characters";
import { cn } from "./utils";

// Digits that roll to their new value: each digit is a column of 0–9 moved by
// its own height. Only the visible glyphs; the caller gives the spoken text.
export function RollingNumber({ text, durationMs = 1000, className }: { text: string; durationMs?: number; className?: string }) {
  return (
    <span aria-hidden="true" className={cn("inline-flex tabular-nums leading-none", className)}>
      {charactersOf(text).map((char, i) => {
        const digit = char >= "0" && char <= "9" ? Number(char) : null;
        if (digit === null) return <span key={`${i}-${char}`}>{char === "\u00a0" ? "\u2009" : char}</span>;
        return (
          <span key={`${text.length - i}`} className="relative inline-block h-[1em] overflow-hidden">
            <span
              className="flex flex-col transition-transform ease-[cubic-bezier(0.25,1,0.5,1)] motion-reduce:transition-none"
              style={{ transform: `translateY(-${digit}em)`, transitionDuration: `${durationMs}ms` }}
            >
              {"0123456789".split("").map((d) => (
                <span key={d} className="h-[1em]">
                  {d}
                </span>
              ))}
            </span>
          </span>
        );
      })}
    </span>
  );
}
