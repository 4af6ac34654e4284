import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { copyText } from "../copyText";
import { Tooltip, TooltipProvider } from "../Tooltip";
import { useCopyFeedback } from "../useCopyFeedback";

vi.mock("../copyText", () => ({ copyText: vi.fn() }));

const copied = vi.mocked(copyText);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  copied.mockReset();
});

function CopyProbe() {
  const copy = useCopyFeedback();
  return (
    <Tooltip content="Выделите ссылку и нажмите Ctrl+C" {...copy.hint}>
      <button type="button" onClick={() => void copy.copy("https://t.me/x")}>
        {copy.state === "done" ? "Скопировано" : copy.state === "failed" ? "Не скопировалось" : "Скопировать ссылку"}
      </button>
    </Tooltip>
  );
}

function mount() {
  const view = render(
    <TooltipProvider>
      <CopyProbe />
    </TooltipProvider>,
  );
  const button = () => screen.getByRole("button");
  const hint = () => screen.queryByRole("tooltip")?.textContent ?? null;
  // The click, then the copy's answer.
  const click = async () => {
    await act(async () => {
      fireEvent.click(button());
      await Promise.resolve();
    });
  };
  const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));
  return { view, button, hint, click, wait };
}

describe("useCopyFeedback", () => {
  it.each([
    [true, "Скопировано", null],
    [false, "Не скопировалось", "Выделите ссылку и нажмите Ctrl+C"],
  ])("copy answering %s reads %j for 2000 ms, hint %j meanwhile", async (answer, label, hint) => {
    copied.mockResolvedValue(answer);
    const page = mount();
    await page.click();
    expect(page.button().textContent).toBe(label);
    // The hint opens by itself: the click that copied has just closed any tooltip.
    expect(page.hint()).toBe(hint);
    await page.wait(1999);
    expect(page.button().textContent).toBe(label);
    await page.wait(1);
    expect(page.button().textContent).toBe("Скопировать ссылку");
    expect(page.hint()).toBeNull();
  });

  it("starts the 2000 ms again on a new copy", async () => {
    copied.mockResolvedValue(false);
    const page = mount();
    await page.click();
    await page.wait(1500);
    await page.click();
    await page.wait(1999);
    expect(page.button().textContent).toBe("Не скопировалось");
    await page.wait(1);
    expect(page.button().textContent).toBe("Скопировать ссылку");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("after a failure offers the hint on keyboard focus until a copy works, and Escape puts it away", async () => {
    copied.mockResolvedValue(false);
    const page = mount();
    await page.click();
    await act(async () => {
      fireEvent.keyDown(page.button(), { key: "Escape" });
    });
    expect(page.hint()).toBeNull();
    await page.wait(2000);
    act(() => page.button().focus());
    expect(page.hint()).toBe("Выделите ссылку и нажмите Ctrl+C");
    act(() => page.button().blur());
    expect(page.hint()).toBeNull();

    copied.mockResolvedValue(true);
    await page.click();
    await page.wait(2000);
    act(() => page.button().focus());
    expect(page.hint()).toBeNull();
  });

  it("leaves no timer behind when the button goes, even for a copy that answers later", async () => {
    copied.mockResolvedValue(false);
    const first = renderHook(() => useCopyFeedback());
    await act(async () => {
      await first.result.current.copy("x");
    });
    expect(vi.getTimerCount()).toBe(1);
    first.unmount();
    expect(vi.getTimerCount()).toBe(0);

    let answer: (done: boolean) => void = () => {};
    copied.mockReturnValue(new Promise<boolean>((resolve) => (answer = resolve)));
    const second = renderHook(() => useCopyFeedback());
    let copying: Promise<boolean> = Promise.resolve(false);
    act(() => void (copying = second.result.current.copy("x")));
    second.unmount();
    await act(async () => {
      answer(false);
      await copying;
    });
    expect(vi.getTimerCount()).toBe(0);
  });
});
