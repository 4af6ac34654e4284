import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { themeColor } from "./frame/ThemeProvider";
import source from "./theme-script.js?raw";

// The text is what the page shells carry inline; run it the way a page would.
const runThemeScript = new Function(source) as () => void;
const root = document.documentElement;

let meta: HTMLMetaElement;

beforeEach(() => {
  // Both classes present: the script must leave exactly one.
  root.className = "light dark bg-bg-canvas";
  root.style.colorScheme = "";
  localStorage.clear();
  // As the page shell carries it.
  meta = document.head.appendChild(Object.assign(document.createElement("meta"), { name: "theme-color", content: themeColor.dark }));
});

afterEach(() => {
  vi.restoreAllMocks();
  meta.remove();
});

describe("pre-paint theme script", () => {
  it.each([
    [null, "dark"],
    ["dark", "dark"],
    ["light", "light"],
    ["sepia", "dark"],
    ["", "dark"],
  ])("stored %j gives %s", (stored, theme) => {
    if (stored !== null) localStorage.setItem("theme", stored);
    runThemeScript();
    expect([...root.classList].sort()).toEqual(["bg-bg-canvas", theme]);
    expect(root.style.colorScheme).toBe(theme);
    expect(meta.content).toBe(themeColor[theme as "light" | "dark"]);
  });

  it("does not throw and changes nothing when storage cannot be read", () => {
    root.className = "dark";
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("The operation is insecure.", "SecurityError");
    });
    expect(() => runThemeScript()).not.toThrow();
    expect(root.className).toBe("dark");
    expect(root.style.colorScheme).toBe("");
  });
});
