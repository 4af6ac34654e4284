import { fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import {
  SegmentedControlContent,
  SegmentedControlList,
  SegmentedControlRoot,
  SegmentedControlTrigger,
  segmentTarget,
} from "../SegmentedControl";

function Period({ onValueChange, disabled }: { onValueChange?: (value: string) => void; disabled?: string }) {
  const [value, setValue] = useState("week");
  return (
    <SegmentedControlRoot
      value={value}
      onValueChange={(next) => {
        setValue(next);
        onValueChange?.(next);
      }}
    >
      <SegmentedControlList aria-label="Период">
        {[
          ["day", "День"],
          ["week", "Неделя"],
          ["month", "Месяц"],
          ["year", "Год"],
        ].map(([key, label]) => (
          <SegmentedControlTrigger key={key} value={key as string} disabled={key === disabled}>
            {label}
          </SegmentedControlTrigger>
        ))}
      </SegmentedControlList>
      <SegmentedControlContent value="week">Записи недели</SegmentedControlContent>
      <SegmentedControlContent value="month">Записи месяца</SegmentedControlContent>
    </SegmentedControlRoot>
  );
}

const chosen = () => screen.getAllByRole("radio").filter((radio) => radio.getAttribute("aria-checked") === "true");

describe("SegmentedControl", () => {
  it("is a named radio group whose segments point at nothing that is not there", () => {
    const { container } = render(<Period />);
    const group = screen.getByRole("radiogroup", { name: "Период" });
    expect(
      within(group)
        .getAllByRole("radio")
        .map((radio) => radio.textContent),
    ).toEqual(["День", "Неделя", "Месяц", "Год"]);
    expect(chosen().map((radio) => radio.textContent)).toEqual(["Неделя"]);
    expect(container.querySelectorAll("[role=tab], [role=tablist], [role=tabpanel], [aria-controls]")).toHaveLength(0);
    // One stop for Tab: the chosen segment.
    expect(screen.getAllByRole("radio").map((radio) => radio.tabIndex)).toEqual([-1, 0, -1, -1]);
    expect(screen.getByText("Записи недели")).toBeTruthy();
    expect(screen.queryByText("Записи месяца")).toBeNull();
  });

  it("chooses by click and shows the chosen segment's content", () => {
    const onValueChange = vi.fn();
    render(<Period onValueChange={onValueChange} />);
    fireEvent.click(screen.getByRole("radio", { name: "Месяц" }));
    expect(onValueChange).toHaveBeenCalledWith("month");
    expect(chosen().map((radio) => radio.textContent)).toEqual(["Месяц"]);
    expect(screen.getByText("Записи месяца")).toBeTruthy();
    expect(screen.queryByText("Записи недели")).toBeNull();
    fireEvent.click(screen.getByRole("radio", { name: "Месяц" }));
    expect(onValueChange).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Неделя", "ArrowRight", undefined, "Месяц"],
    ["Неделя", "ArrowDown", undefined, "Месяц"],
    ["Неделя", "ArrowLeft", undefined, "День"],
    ["Неделя", "ArrowUp", undefined, "День"],
    ["Неделя", "End", undefined, "Год"],
    ["Неделя", "Home", undefined, "День"],
    ["Неделя", "ArrowRight", "month", "Год"],
    ["Неделя", "End", "year", "Месяц"],
  ])("from «%s», %s (disabled: %s) moves focus to «%s» and chooses it", (from, key, disabled, to) => {
    const onValueChange = vi.fn();
    render(<Period onValueChange={onValueChange} disabled={disabled} />);
    const start = screen.getByRole("radio", { name: from });
    start.focus();
    fireEvent.keyDown(start, { key });
    const target = screen.getByRole("radio", { name: to });
    expect(document.activeElement).toBe(target);
    expect(target.getAttribute("aria-checked")).toBe("true");
    expect(target.tabIndex).toBe(0);
    expect(onValueChange).toHaveBeenCalledTimes(1);
  });

  it("goes round the ends and leaves other keys alone", () => {
    const onValueChange = vi.fn();
    render(<Period onValueChange={onValueChange} />);
    const first = screen.getByRole("radio", { name: "День" });
    fireEvent.click(first);
    first.focus();
    fireEvent.keyDown(first, { key: "ArrowLeft" });
    expect(document.activeElement).toBe(screen.getByRole("radio", { name: "Год" }));
    fireEvent.keyDown(document.activeElement as Element, { key: "ArrowRight" });
    expect(document.activeElement).toBe(first);
    onValueChange.mockClear();
    fireEvent.keyDown(first, { key: "a" });
    fireEvent.keyDown(first, { key: "ArrowRight", ctrlKey: true });
    expect(onValueChange).not.toHaveBeenCalled();
  });

  it("without a chosen segment Tab reaches the first that works", () => {
    render(
      <SegmentedControlRoot>
        <SegmentedControlList aria-label="Причина">
          <SegmentedControlTrigger value="a" disabled>
            А
          </SegmentedControlTrigger>
          <SegmentedControlTrigger value="b">Б</SegmentedControlTrigger>
          <SegmentedControlTrigger value="c">В</SegmentedControlTrigger>
        </SegmentedControlList>
      </SegmentedControlRoot>,
    );
    expect(screen.getAllByRole("radio").map((radio) => radio.tabIndex)).toEqual([-1, 0, -1]);
    fireEvent.click(screen.getByRole("radio", { name: "В" }));
    expect(screen.getAllByRole("radio").map((radio) => radio.tabIndex)).toEqual([-1, -1, 0]);
  });

  it.each([
    [4, 1, "next", 2],
    [4, 3, "next", 0],
    [4, 0, "previous", 3],
    [4, 2, "first", 0],
    [4, 0, "last", 3],
    [4, -1, "next", 0],
    [4, -1, "previous", 3],
    [0, -1, "next", -1],
  ] as const)("of %i segments, from %i, %s is %i", (count, from, step, expected) => {
    expect(segmentTarget(count, from, step)).toBe(expected);
  });
});
