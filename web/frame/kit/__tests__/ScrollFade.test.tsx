import { act, fireEvent, render } from "@testing-library/react";
import { createRef } from "react";
import { describe, expect, it, vi } from "vitest";
import { fadeEdges, ScrollFade } from "../ScrollFade";

describe("fadeEdges", () => {
  it.each([
    ["all in view", 0, 100, 100, { start: false, end: false }],
    ["at the start with more after", 0, 100, 300, { start: false, end: true }],
    ["in the middle", 100, 100, 300, { start: true, end: true }],
    ["at the end within the slack", 199, 100, 300, { start: true, end: false }],
  ])("%s", (_, position, visible, total, edges) => {
    expect(fadeEdges(position, visible, total)).toEqual(edges);
  });
});

describe("ScrollFade", () => {
  it("hands its owner the scrolling element and tells it when the edges change", () => {
    const ref = createRef<HTMLDivElement>();
    const onEdgesChange = vi.fn();
    render(
      <ScrollFade ref={ref} data-slot="row" fade={32} onEdgesChange={onEdgesChange}>
        <span>pills</span>
      </ScrollFade>,
    );
    const scroller = ref.current as HTMLDivElement;
    expect(scroller.dataset.slot).toBe("row");
    expect(onEdgesChange).toHaveBeenLastCalledWith({ start: false, end: false });

    Object.defineProperties(scroller, {
      clientWidth: { value: 100, configurable: true },
      scrollWidth: { value: 300, configurable: true },
    });
    scroller.scrollLeft = 100;
    act(() => void fireEvent.scroll(scroller));
    expect(onEdgesChange).toHaveBeenLastCalledWith({ start: true, end: true });
    const calls = onEdgesChange.mock.calls.length;
    act(() => void fireEvent.scroll(scroller));
    expect(onEdgesChange).toHaveBeenCalledTimes(calls);
  });
});
