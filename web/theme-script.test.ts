import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { themeColor } from "./frame/ThemeProvider";
import source from "./theme-script.js?raw";

// The text is what the page shells carry inline; run it the way a page would: as an inline
// script, whose failure the page reports instead of throwing.
function runThemeScript(): void {
  let failure: unknown = null;
  const report = (event: ErrorEvent) => {
    failure = event.error;
  };
  window.addEventListener("error", report);
  const script = document.createElement("script");
  script.textContent = source;
  document.head.appendChild(script).remove();
  window.removeEventListener("error", report);
  if (failure !== null) throw failure;
}
// Vitest's page: its window is where the document's scripts run (the test's globals are copies
// of its members).
declare const jsdom: { window: Window };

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
    vi.spyOn(jsdom.window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("The operation is insecure.", "SecurityError");
    });
    expect(() => runThemeScript()).not.toThrow();
    expect(root.className).toBe("dark");
    expect(root.style.colorScheme).toBe("");
  });
});
