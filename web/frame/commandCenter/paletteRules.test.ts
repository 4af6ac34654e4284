import { describe, expect, it } from "vitest";
import { ApiError } from "../../lib/apiError";
import {
  earlyKey,
  isBusy,
  isPaletteToggle,
  pendingOnEnter,
  pendingStep,
  registrySearchPath,
  replayKeys,
  searchFailureText,
} from "./paletteRules";

const state = (typed: string, searched: string, answered = true) => ({ open: true, typed, searched, answered });

describe("search palette", () => {
  it.each([
    [{ ctrlKey: true, metaKey: false, code: "KeyK", key: "л" }, true],
    [{ ctrlKey: false, metaKey: true, code: "KeyK", key: "k" }, true],
    [{ ctrlKey: true, metaKey: false, code: "", key: "K" }, true],
    [{ ctrlKey: false, metaKey: false, code: "KeyK", key: "k" }, false],
    [{ ctrlKey: true, metaKey: false, code: "KeyL", key: "l" }, false],
  ])("toggles on %o: %s", (event, expected) => {
    expect(isPaletteToggle(event)).toBe(expected);
  });

  it("is busy until the searched text has its own answer", () => {
    expect(isBusy(state("Тену", "Тену", false))).toBe(true);
    expect(isBusy(state("Тенус", "Тену"))).toBe(true);
    expect(isBusy(state("Тену ", "Тену"))).toBe(false);
    expect(isBusy(state("Т", "Т", false))).toBe(false);
  });

  it("remembers an early Enter and opens only the answer of that text", () => {
    expect(pendingOnEnter(state("Т", ""))).toBeNull();
    expect(pendingOnEnter(state("Тену", "Тену"))).toBeNull();
    expect(pendingOnEnter(state(" Тену ", "Те"))).toBe("Тену");
    // An answer of the older text kept on screen is no answer.
    expect(pendingStep("Тену", state("Тену", "Те"), 5)).toEqual({ kind: "keep" });
    expect(pendingStep("Тену", state("Тену", "Тену", false), 5)).toEqual({ kind: "keep" });
    expect(pendingStep("Тену", state("Тену", "Тену"), 5)).toEqual({ kind: "open", id: 5 });
    expect(pendingStep("Тену", state("Тенуc", "Тену"), 5)).toEqual({ kind: "forget" });
  });

  it("words a failure and links to the register with the searched text", () => {
    expect(searchFailureText(new ApiError(0, "offline", "offline"))).toBe("Нет связи с сервером");
    expect(searchFailureText(new ApiError(0, "timeout", "timeout"))).toBe("Сервер отвечает медленно");
    expect(searchFailureText(new ApiError(500, "x"))).toBe("Сервер ответил ошибкой");
    expect(searchFailureText(new Error("x"))).toBe("Нет связи с сервером");
    expect(registrySearchPath("ООО «Тену» & Co")).toBe("/registry?q=%D0%9E%D0%9E%D0%9E%20%C2%AB%D0%A2%D0%B5%D0%BD%D1%83%C2%BB%20%26%20Co");
  });

  const key = (key: string, held: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "isComposing", boolean>> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    isComposing: false,
    ...held,
  });
  it.each([
    [key("Т"), "Т"],
    [key(" "), " "],
    [key("😀"), "😀"],
    [key("Backspace"), "Backspace"],
    [key("Enter"), "Enter"],
    [key("Escape"), "Escape"],
    [key("Tab"), null],
    [key("ArrowDown"), null],
    [key("Shift"), null],
    [key("k", { ctrlKey: true }), null],
    [key("a", { metaKey: true }), null],
    [key("т", { altKey: true }), null],
    [key("т", { isComposing: true }), null],
  ])("holds %o for the box as %s while the palette loads", (event, held) => {
    expect(earlyKey(event)).toBe(held);
  });

  it.each([
    [[], "", null],
    [["Т", "е", "н", "у", "н"], "Тенун", null],
    [["Т", "е", "н", "у", "x", "Backspace", "Enter"], "Тену", "Тену"],
    [[" ", "Т", "е", " ", "Enter"], " Те ", "Те"],
    // Enter with one letter does nothing; typing on after Enter forgets it.
    [["Т", "Enter"], "Т", null],
    [["Т", "е", "Enter", "н"], "Тен", null],
    [["Backspace", "😀", "Backspace", "Т"], "Т", null],
  ])("replays %j as %j with the pending Enter %j", (keys, typed, pending) => {
    expect(replayKeys(keys)).toEqual({ typed, pending });
  });
});
