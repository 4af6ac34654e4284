// Who a pack can be handed to, and the long list of them: what typing leaves of it.

import type { Caller, StaffPack } from "../../lib/records";
import { foldForSearch } from "../../frame/kit/listKeys";
import { callerDisplay } from "./callerText";

// Up to this many receivers the dialog shows them all as radio options; past it, a list
// filtered as typed with only the rows in view drawn.
export const shortListLimit = 30;

// A blocked caller cannot take work, and the pack's own caller has it already.
export function passReceivers(callers: readonly Caller[], pack: Pick<StaffPack, "caller_id">): Caller[] {
  return callers.filter((caller) => caller.state !== "blocked" && caller.id !== pack.caller_id);
}

// The receivers whose shown name or Telegram name holds what is typed, those whose name begins
// with it first; each part keeps the server's order.
export function matchingReceivers(receivers: readonly Caller[], typed: string): readonly Caller[] {
  const wanted = foldForSearch(typed).replace(/^@/, "");
  if (wanted === "") return receivers;
  const starting: Caller[] = [];
  const holding: Caller[] = [];
  for (const caller of receivers) {
    const name = foldForSearch(callerDisplay(caller).name).replace(/^@/, "");
    const at = name.indexOf(wanted);
    if (at === 0) starting.push(caller);
    else if (at > 0 || foldForSearch(caller.username ?? "").includes(wanted)) holding.push(caller);
  }
  return [...starting, ...holding];
}
