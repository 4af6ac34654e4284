import { act, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ThemeProvider, themeColor, useTheme, type Theme } from "../ThemeProvider";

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

  it("puts the choice on the root, its colour on the theme-color element and into storage under «theme»", () => {
    root.className = "bg-bg-canvas dark";
    const meta = document.head.appendChild(Object.assign(document.createElement("meta"), { name: "theme-color", content: "#090c13" }));
    try {
      const theme = showTheme();
      theme.set("light");
      expect([...root.classList]).toEqual(["bg-bg-canvas", "light"]);
      expect(root.style.colorScheme).toBe("light");
      expect(meta.content).toBe(themeColor.light);
      expect(localStorage.getItem("theme")).toBe("light");
      expect(theme.theme()).toBe("light");
      theme.set("dark");
      expect(meta.content).toBe(themeColor.dark);
    } finally {
      meta.remove();
    }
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
