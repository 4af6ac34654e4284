import type { MouseEvent as ReactMouseEvent } from "react";
import { invokeNative, isNativeShell } from "../../lib/bridge";

// Elements that keep their own behaviour inside a drag region.
const ownBehaviour = "button, a, input, select, textarea, label, [role=button], .no-drag";

// The page cannot learn its window's label from the bridge; the one window is "main".
const windowLabel = "main";

// Props that make an element a window-drag region: a press starts a window
// move; the shell's bridge turns a double click there into maximise/restore.
export const dragRegion = { "data-drag-region": "" } as const;

// A press on a drag region asks the shell to move the window. The second
// press of a double click is left to the shell's maximise handling.
export function startWindowDrag(event: ReactMouseEvent | MouseEvent): void {
  if (event.button !== 0 || event.detail === 2) return;
  const target = event.target;
  if (!(target instanceof Element) || target.closest(ownBehaviour)) return;
  if (!isNativeShell()) return;
  event.preventDefault();
  invokeNative("plugin:window|start_dragging", { label: windowLabel }).catch(() => {});
}
