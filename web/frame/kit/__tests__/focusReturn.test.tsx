import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useState, type ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "../ConfirmDialog";
import { FocusKeeper } from "../focusKeeper";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../DropdownMenu";
import { ModalContent, ModalRoot, ModalTitle } from "../Modal";
import { Popover, PopoverAnchor, PopoverContent } from "../Popover";
import { QueryFailure } from "../QueryFailure";
import { SideDrawer, SideDrawerContent, SideDrawerTitle } from "../SideDrawer";

type Overlay = (props: { open: boolean; onOpenChange: (open: boolean) => void; children?: ReactNode }) => ReactNode;

// Each overlay opened from state, without a trigger of its own.
const overlays: [string, Overlay][] = [
  [
    "dialog",
    ({ open, onOpenChange, children }) => (
      <ModalRoot open={open} onOpenChange={onOpenChange}>
        <ModalContent aria-describedby={undefined}>
          <ModalTitle>Сравнение моделей</ModalTitle>
          {children}
        </ModalContent>
      </ModalRoot>
    ),
  ],
  [
    "side drawer",
    ({ open, onOpenChange, children }) => (
      <SideDrawer open={open} onOpenChange={onOpenChange}>
        <SideDrawerContent aria-describedby={undefined}>
          <SideDrawerTitle>Карточка места</SideDrawerTitle>
          {children}
        </SideDrawerContent>
      </SideDrawer>
    ),
  ],
  [
    "confirm dialog",
    ({ open, onOpenChange }) => (
      <ConfirmDialog open={open} onOpenChange={onOpenChange} title="Продолжить сбор?" confirmLabel="Продолжить" onConfirm={() => {}} />
    ),
  ],
];

// Focus moves into an overlay and back out of it a tick after it opens or closes.
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

function Opened({ overlay: Overlay, keepOpener = true, inside }: { overlay: Overlay; keepOpener?: boolean; inside?: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button">Раньше</button>
      {(keepOpener || !open) && (
        <button type="button" onClick={() => setOpen(true)}>
          Открыть
        </button>
      )}
      <Overlay open={open} onOpenChange={setOpen}>
        {inside}
      </Overlay>
    </>
  );
}

function openFromButton() {
  const opener = screen.getByRole("button", { name: "Открыть" });
  opener.focus();
  fireEvent.click(opener);
  return opener;
}

describe("focus after an overlay closes", () => {
  it.each(overlays)("the %s gives focus back to the button that opened it on Escape", async (_, overlay) => {
    render(<Opened overlay={overlay} />);
    const opener = openFromButton();
    await settle();
    const dialog = screen.getByRole("dialog");
    await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));
    fireEvent.keyDown(document.activeElement ?? dialog, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it.each(overlays)("the %s closes quietly when its opener is gone", async (_, overlay) => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<Opened overlay={overlay} keepOpener={false} />);
    openFromButton();
    await settle();
    expect(screen.queryByRole("button", { name: "Открыть" })).toBeNull();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await settle();
    expect(screen.getByRole("button", { name: "Открыть" })).not.toBe(document.activeElement);
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });

  it.each(overlays)("the %s gives focus to where its opener stood when the opener went meanwhile", async (_, Overlay) => {
    // A bar of the chosen rows opens the overlay, and goes once what it opened has used the choice.
    function Bar({ chosen }: { chosen: boolean }) {
      const [open, setOpen] = useState(false);
      return (
        <>
          <button type="button">Раньше</button>
          {chosen && (
            <button type="button" onClick={() => setOpen(true)}>
              Открыть
            </button>
          )}
          <button type="button">Позже</button>
          <Overlay open={open} onOpenChange={setOpen} />
        </>
      );
    }
    const { rerender } = render(<Bar chosen />);
    openFromButton();
    await settle();
    const dialog = screen.getByRole("dialog");
    await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));
    rerender(<Bar chosen={false} />);
    fireEvent.keyDown(document.activeElement ?? dialog, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(screen.getByRole("button", { name: "Позже" })));
  });

  it("knows the opener even when a field inside the dialog takes focus first", async () => {
    const [, dialog] = overlays[0] as [string, Overlay];
    render(<Opened overlay={dialog} inside={<input aria-label="Город" autoFocus />} />);
    const opener = openFromButton();
    await settle();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Город" }));
    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    await waitFor(() => expect(document.activeElement).toBe(opener));
  });

  it("gives focus to the menu's button when a menu entry opened the dialog", async () => {
    function FromMenu() {
      const [open, setOpen] = useState(false);
      const [, dialog] = overlays[2] as [string, Overlay];
      return (
        <>
          <DropdownMenu>
            <DropdownMenuTrigger>Ещё</DropdownMenuTrigger>
            <DropdownMenuContent>
              <DropdownMenuItem onSelect={() => setOpen(true)}>Закрыть базу</DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
          {dialog({ open, onOpenChange: setOpen })}
        </>
      );
    }
    render(<FromMenu />);
    const menuButton = screen.getByRole("button", { name: "Ещё" });
    menuButton.focus();
    fireEvent.keyDown(menuButton, { key: "Enter" });
    const entry = await screen.findByRole("menuitem", { name: "Закрыть базу" });
    await waitFor(() => expect(document.activeElement).toBe(entry));
    fireEvent.keyDown(entry, { key: "Enter" });
    const dialog = await screen.findByRole("dialog", { name: "Продолжить сбор?" });
    await settle();
    fireEvent.keyDown(dialog, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(menuButton));
  });

  it("a popover gives focus back on Escape, but not after a press elsewhere or when its owner keeps focus itself", async () => {
    function Hint({ keepFocus = false }: { keepFocus?: boolean }) {
      const [open, setOpen] = useState(false);
      return (
        <Popover open={open} onOpenChange={setOpen}>
          <PopoverAnchor asChild>
            <button type="button" onClick={() => setOpen(true)}>
              Регион
            </button>
          </PopoverAnchor>
          <button type="button">Другая кнопка</button>
          <PopoverContent aria-label="Выбор региона" onCloseAutoFocus={keepFocus ? (event) => event.preventDefault() : undefined}>
            <button type="button">Москва</button>
          </PopoverContent>
        </Popover>
      );
    }
    const view = render(<Hint />);
    const opener = screen.getByRole("button", { name: "Регион" });
    const show = async () => {
      opener.focus();
      fireEvent.click(opener);
      await settle();
      await waitFor(() => expect(screen.getByRole("button", { name: "Москва" })).toBe(document.activeElement));
    };

    await show();
    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    await waitFor(() => expect(document.activeElement).toBe(opener));

    await show();
    const elsewhere = screen.getByRole("button", { name: "Другая кнопка" });
    fireEvent.pointerDown(elsewhere, { button: 0 });
    elsewhere.focus();
    fireEvent.click(elsewhere);
    await waitFor(() => expect(screen.queryByRole("button", { name: "Москва" })).toBeNull());
    await settle();
    expect(document.activeElement).toBe(elsewhere);

    view.rerender(<Hint keepFocus />);
    await show();
    fireEvent.keyDown(document.activeElement as Element, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("button", { name: "Москва" })).toBeNull());
    await settle();
    expect(document.activeElement).not.toBe(opener);
  });
});

// A card whose failure, with its "Повторить", gives way to what came after it, under the
// root's keeper of the focus.
function RetryCard({ after }: { after: ReactNode }) {
  const [failed, setFailed] = useState(true);
  return (
    <section data-testid="card">
      <FocusKeeper />
      <button type="button">Неделя</button>
      {failed ? (
        <QueryFailure error={new Error("нет")} onRetry={() => setFailed(false)} busy={false} fallback="Список не загрузился" />
      ) : (
        after
      )}
      <p>Обновлено только что</p>
    </section>
  );
}

describe("focus when the control that has it goes away", () => {
  it.each<[string, ReactNode, string]>([
    ["the first control of the rows that replaced it", <a href="#row">ООО «Ромашка»</a>, "ООО «Ромашка»"],
    [
      "the next control after it, past a text without one",
      <>
        <p>Пусто</p>
        <button type="button">Ещё</button>
      </>,
      "Ещё",
    ],
  ])("goes to %s, not back to the card's header", async (_, after, name) => {
    render(<RetryCard after={after} />);
    const retry = screen.getByRole("button", { name: "Повторить" });
    retry.focus();
    fireEvent.click(retry);
    await waitFor(() => expect(document.activeElement?.textContent).toBe(name));
  });

  it("goes to the part of the page that stays when nothing after it takes focus, for that one visit", async () => {
    render(<RetryCard after={<p>Запусков пока нет</p>} />);
    const retry = screen.getByRole("button", { name: "Повторить" });
    retry.focus();
    fireEvent.click(retry);
    const card = screen.getByTestId("card");
    await waitFor(() => expect(document.activeElement).toBe(card));
    act(() => screen.getByRole("button", { name: "Неделя" }).focus());
    expect(card.hasAttribute("tabindex")).toBe(false);
  });

  it("leaves focus alone when the control did not have it", async () => {
    render(<RetryCard after={<a href="#row">ООО «Ромашка»</a>} />);
    const header = screen.getByRole("button", { name: "Неделя" });
    header.focus();
    fireEvent.click(screen.getByRole("button", { name: "Повторить" }));
    await screen.findByText("ООО «Ромашка»");
    await act(() => Promise.resolve());
    expect(document.activeElement).toBe(header);
  });
});
