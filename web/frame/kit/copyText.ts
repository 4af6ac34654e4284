// Puts text on the clipboard and answers whether that worked. The clipboard
// interface is missing or refuses in some WebKit windows; the old copy command
// on a selected, invisible text area still works there.
// The DOM's types say the clipboard is always there; in those windows it may not be.
const clipboardOf = (): Partial<Pick<Clipboard, "writeText">> | undefined => navigator.clipboard;

export async function copyText(text: string): Promise<boolean> {
  const clipboard = clipboardOf();
  try {
    if (clipboard?.writeText) {
      await clipboard.writeText(text);
      return true;
    }
  } catch {
    // Fall through to the text-area route.
  }
  return copyThroughTextArea(text);
}

function copyThroughTextArea(text: string): boolean {
  const area = document.createElement("textarea");
  area.value = text;
  area.readOnly = true;
  area.setAttribute("aria-hidden", "true");
  Object.assign(area.style, { position: "fixed", top: "0", left: "0", opacity: "0", pointerEvents: "none" });
  const focused = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  document.body.appendChild(area);
  try {
    area.focus({ preventScroll: true });
    area.select();
    area.setSelectionRange(0, text.length);
    return document.execCommand("copy");
  } catch {
    return false;
  } finally {
    area.remove();
    focused?.focus();
  }
}
