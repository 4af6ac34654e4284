import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from "react";

export type Theme = "light" | "dark";

// Browser-storage key of the user's choice; the pre-paint script reads it too.
export const themeStorageKey = "theme";

interface ThemeState {
  // Null only while the root element carries neither theme class.
  theme: Theme | null;
  setTheme: (theme: Theme) => void;
}

const ThemeContext = createContext<ThemeState | null>(null);

// The pre-paint script has already put the class on the root element, so the
// provider starts from what is shown rather than from storage.
function shownTheme(): Theme | null {
  const classes = document.documentElement.classList;
  if (classes.contains("light")) return "light";
  if (classes.contains("dark")) return "dark";
  return null;
}

// The canvas of each theme (bg-canvas in theme.css), which the window chrome shows at the top.
// The pre-paint script names the same two colours.
export const themeColor: Record<Theme, string> = { dark: "#090c13", light: "#edeff3" };

export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  root.classList.remove("light", "dark");
  root.classList.add(theme);
  root.style.colorScheme = theme;
  // The window's title bar follows this element.
  document.querySelector('meta[name="theme-color"]')?.setAttribute("content", themeColor[theme]);
}

// The theme is a class on the root element; the system's preference is never
// followed. A choice that cannot be stored still applies to this page load.
export function ThemeProvider({ children }: { children: ReactNode }) {
  const [theme, setShown] = useState(shownTheme);
  const setTheme = useCallback((next: Theme) => {
    applyTheme(next);
    try {
      window.localStorage.setItem(themeStorageKey, next);
    } catch {
      // Storage refused: the choice lasts until the page reloads.
    }
    setShown(next);
  }, []);
  const value = useMemo(() => ({ theme, setTheme }), [theme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeState {
  const state = useContext(ThemeContext);
  if (!state) throw new Error("useTheme needs a ThemeProvider above it");
  return state;
}
