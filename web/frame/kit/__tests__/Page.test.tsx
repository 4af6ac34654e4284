import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { PageStatsCard, PageToolbarSearch } from "../Page";

function Harness({ onValue }: { onValue: (value: string) => void }) {
  const [value, setValue] = useState("");
  return (
    <>
      <PageToolbarSearch
        value={value}
        onValueChange={(next) => {
          onValue(next);
          setValue(next);
        }}
      />
      <button type="button" onClick={() => setValue("из фильтра")}>
        Сбросить
      </button>
      <input aria-label="Другое поле" />
    </>
  );
}

const field = () => screen.getByRole<HTMLInputElement>("searchbox", { name: "Поиск" });

describe("PageToolbarSearch", () => {
  it.each([
    ["Control-F", { ctrlKey: true }, true],
    ["Command-F", { metaKey: true }, true],
    ["Control-Shift-F", { ctrlKey: true, shiftKey: true }, false],
    ["Command-Alt-F", { metaKey: true, altKey: true }, false],
    ["plain F", {}, false],
  ])("%s anywhere focuses it and selects its text: %s", (_, modifiers, focuses) => {
    render(<Harness onValue={() => {}} />);
    fireEvent.change(field(), { target: { value: "ромашка" } });
    screen.getByRole("textbox", { name: "Другое поле" }).focus();
    const event = new KeyboardEvent("keydown", { key: "f", code: "KeyF", bubbles: true, cancelable: true, ...modifiers });
    document.body.dispatchEvent(event);
    expect(document.activeElement === field()).toBe(focuses);
    expect(event.defaultPrevented).toBe(focuses);
    if (focuses) expect([field().selectionStart, field().selectionEnd]).toEqual([0, "ромашка".length]);
  });

  it("Escape clears the text, then leaves the field", () => {
    render(<Harness onValue={() => {}} />);
    const input = field();
    input.focus();
    fireEvent.change(input, { target: { value: "ООО" } });
    fireEvent.keyDown(input, { key: "Escape" });
    expect(input.value).toBe("");
    expect(document.activeElement).toBe(input);
    fireEvent.keyDown(input, { key: "Escape" });
    expect(document.activeElement).not.toBe(input);
  });

  it("tells the page what was typed and takes a value set from outside", async () => {
    const onValue = vi.fn();
    render(<Harness onValue={onValue} />);
    fireEvent.change(field(), { target: { value: "7707" } });
    await act(async () => {});
    expect(onValue).toHaveBeenLastCalledWith("7707");
    fireEvent.click(screen.getByRole("button", { name: "Сбросить" }));
    expect(field().value).toBe("из фильтра");
    // The outside value is not echoed back as if typed.
    await act(async () => {});
    expect(onValue).toHaveBeenCalledTimes(1);
  });
});

describe("PageStatsCard", () => {
  it("renders nothing without a header and stats", () => {
    const { container } = render(<PageStatsCard header={null} stats={undefined} />);
    expect(container.innerHTML).toBe("");
  });
});
