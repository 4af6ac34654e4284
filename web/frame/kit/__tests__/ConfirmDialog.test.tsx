import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "../ConfirmDialog";

// The dialog starts listening for outside presses a tick after it opens.
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

// A press on the dimmed ground counts once its click arrives.
async function pressOutside() {
  const overlay = document.querySelector("[data-slot=modal-overlay]") as Element;
  fireEvent.pointerDown(overlay, { button: 0 });
  fireEvent.click(overlay);
  await settle();
}

function show(busy: boolean) {
  const onOpenChange = vi.fn();
  const onConfirm = vi.fn();
  render(
    <ConfirmDialog
      open
      onOpenChange={onOpenChange}
      title="Выйти из Tesmara?"
      description="Чтобы войти снова, понадобится ваш ключ доступа."
      confirmLabel="Выйти"
      cancelLabel="Остаться"
      destructive
      busy={busy}
      error={busy ? undefined : "Выйти не получилось"}
      onConfirm={onConfirm}
    />,
  );
  return { onOpenChange, onConfirm, dialog: screen.getByRole("dialog", { name: "Выйти из Tesmara?" }) };
}

describe("ConfirmDialog", () => {
  it("while busy ignores Escape, clicks outside and presses, and its busy button keeps the focus", async () => {
    const { onOpenChange, onConfirm, dialog } = show(true);
    await settle();
    fireEvent.keyDown(dialog, { key: "Escape" });
    await pressOutside();
    expect(onOpenChange).not.toHaveBeenCalled();
    const busy = screen.getByRole("button", { name: "Минутку…" });
    expect(busy.getAttribute("aria-disabled")).toBe("true");
    busy.focus();
    fireEvent.click(busy);
    expect(onConfirm).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(busy);
    expect(screen.getByRole("button", { name: "Остаться" })).toHaveProperty("disabled", true);
  });

  it("otherwise closes on Escape and outside clicks, cancels and confirms, and shows the error as a status", async () => {
    const { onOpenChange, onConfirm, dialog } = show(false);
    await settle();
    expect(screen.getByRole("status").textContent).toBe("Выйти не получилось");
    fireEvent.click(screen.getByRole("button", { name: "Выйти" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Остаться" }));
    expect(onOpenChange).toHaveBeenLastCalledWith(false);
    onOpenChange.mockClear();
    fireEvent.keyDown(dialog, { key: "Escape" });
    expect(onOpenChange).toHaveBeenCalledWith(false);
    onOpenChange.mockClear();
    await pressOutside();
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });
});
