// Who a pack can be handed to, and the long list of them: what typing leaves and where the
// keys move.

import type { Caller, StaffPack } from "../../lib/records";
import { callerDisplay } from "./callerText";

// Up to this many receivers the dialog shows them all as radio options; past it, a list
// filtered as typed with only the rows in view drawn.
export const shortListLimit = 30;

// A blocked caller cannot take work, and the pack's own caller has it already.
export function passReceivers(callers: readonly Caller[], pack: Pick<StaffPack, "caller_id">): Caller[] {
  return callers.filter((caller) => caller.state !== "blocked" && caller.id !== pack.caller_id);
}

const fold = (text: string) => text.trim().toLocaleLowerCase("ru").replace(/ё/g, "е");

// The receivers whose shown name or Telegram name holds what is typed, those whose name begins
// with it first; each part keeps the server's order.
export function matchingReceivers(receivers: readonly Caller[], typed: string): readonly Caller[] {
  const wanted = fold(typed).replace(/^@/, "");
  if (wanted === "") return receivers;
  const starting: Caller[] = [];
  const holding: Caller[] = [];
  for (const caller of receivers) {
    const name = fold(callerDisplay(caller).name).replace(/^@/, "");
    const at = name.indexOf(wanted);
    if (at === 0) starting.push(caller);
    else if (at > 0 || fold(caller.username ?? "").includes(wanted)) holding.push(caller);
  }
  return [...starting, ...holding];
}

// The row a list key moves to from `at` in a list of `count` rows, `page` of them in view;
// null for a key that does not move. The list does not wrap around.
export function movedRow(key: string, at: number, count: number, page: number): number | null {
  if (count === 0) return null;
  const last = count - 1;
  const step = Math.max(1, page);
  switch (key) {
    case "ArrowDown":
      return Math.min(at + 1, last);
    case "ArrowUp":
      return Math.max(at - 1, 0);
    case "PageDown":
      return Math.min(at + step, last);
    case "PageUp":
      return Math.max(at - step, 0);
    case "Home":
      return 0;
    case "End":
      return last;
    default:
      return null;
  }
}
