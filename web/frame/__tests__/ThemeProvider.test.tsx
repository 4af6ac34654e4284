import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ThemeProvider, useTheme, type Theme } from "../ThemeProvider";

afterEach(() => {
  vi.restoreAllMocks();
  localStorage.clear();
  document.documentElement.className = "";
  document.documentElement.style.colorScheme = "";
});

function showTheme() {
  let current: ReturnType<typeof useTheme> | null = null;
  function Probe() {
    current = useTheme();
    return null;
  }
  render(
    <ThemeProvider>
      <Probe />
    </ThemeProvider>,
  );
  return {
    theme: () => current?.theme,
    set: (theme: Theme) => act(() => current?.setTheme(theme)),
  };
}

const root = document.documentElement;

describe("ThemeProvider", () => {
  it("starts from the class the pre-paint script put on the root", () => {
    root.className = "bg-bg-canvas light";
    expect(showTheme().theme()).toBe("light");
  });

  it("puts the choice on the root and into storage under «theme»", () => {
    root.className = "bg-bg-canvas dark";
    const theme = showTheme();
    theme.set("light");
    expect([...root.classList]).toEqual(["bg-bg-canvas", "light"]);
    expect(root.style.colorScheme).toBe("light");
    expect(localStorage.getItem("theme")).toBe("light");
    expect(theme.theme()).toBe("light");
  });

  it("still switches when the storage refuses the choice", () => {
    root.className = "dark";
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    const theme = showTheme();
    theme.set("light");
    expect(root.classList.contains("light")).toBe(true);
    expect(theme.theme()).toBe("light");
  });
});
