import { afterEach, describe, expect, it, vi } from "vitest";
import { copyText } from "../copyText";

const clipboard = Object.getOwnPropertyDescriptor(navigator, "clipboard");

function setClipboard(value: unknown) {
  Object.defineProperty(navigator, "clipboard", { value, configurable: true });
}

afterEach(() => {
  if (clipboard) Object.defineProperty(navigator, "clipboard", clipboard);
  else delete (navigator as { clipboard?: unknown }).clipboard;
  vi.restoreAllMocks();
});

// jsdom has no copy command; the page's would answer true once it copied.
function stubCopyCommand(answer: boolean) {
  const copied: string[] = [];
  const exec = vi.fn((command: string) => {
    const area = document.querySelector("textarea");
    if (command === "copy" && area && document.activeElement === area)
      copied.push(area.value.slice(area.selectionStart, area.selectionEnd));
    return answer;
  });
  Object.defineProperty(document, "execCommand", { value: exec, configurable: true });
  return copied;
}

describe("copyText", () => {
  it("writes through the clipboard interface when it works", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    setClipboard({ writeText });
    const copied = stubCopyCommand(true);
    expect(await copyText("7707083893")).toBe(true);
    expect(writeText).toHaveBeenCalledWith("7707083893");
    expect(copied).toEqual([]);
  });

  it.each([
    ["missing", undefined],
    ["refusing", { writeText: () => Promise.reject(new DOMException("denied", "NotAllowedError")) }],
  ])("falls back to a selected, invisible text area when the interface is %s", async (_, value) => {
    setClipboard(value);
    const copied = stubCopyCommand(true);
    const before = document.createElement("button");
    document.body.appendChild(before);
    before.focus();
    expect(await copyText("1027700132195")).toBe(true);
    expect(copied).toEqual(["1027700132195"]);
    // The text area is gone and the focus is back where it was.
    expect(document.querySelector("textarea")).toBeNull();
    expect(document.activeElement).toBe(before);
    before.remove();
  });

  it("answers false when the page cannot copy either", async () => {
    setClipboard(undefined);
    stubCopyCommand(false);
    expect(await copyText("x")).toBe(false);
  });
});
