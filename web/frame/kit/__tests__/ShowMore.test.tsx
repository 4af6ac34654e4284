import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ShowMoreFooter } from "../ShowMore";

describe("ShowMoreFooter", () => {
  it.each([
    ["more to load", true, false, "Показать ещё", false],
    ["the next page on its way", true, true, "Загружаю…", true],
    ["nothing more", false, false, null, null],
  ])("%s", (_, more, loading, label, busy) => {
    const onMore = vi.fn();
    render(
      <ShowMoreFooter more={more} loading={loading} onMore={onMore}>
        <span>Показано 50</span>
      </ShowMoreFooter>,
    );
    expect(screen.getByText("Показано 50")).toBeTruthy();
    const button = screen.queryByRole<HTMLButtonElement>("button");
    expect(button?.textContent ?? null).toBe(label);
    // Busy, not disabled, so that the keyboard's focus stays on it.
    expect(button === null ? null : button.getAttribute("aria-disabled") === "true").toBe(busy);
    expect(button?.disabled ?? false).toBe(false);
    if (button) {
      fireEvent.click(button);
      expect(onMore).toHaveBeenCalledTimes(busy ? 0 : 1);
    }
  });
});
