// What the page tests leave on the page's window and read back inside page.evaluate: the fake
// shell (fakeBridge.mjs), the demo fixture's call log (demo/pageFixture.ts) and the marks the
// init scripts of the theme and wrong-shape tests set.
export {};

declare global {
  interface Window {
    __fakeShell: {
      calls: { cmd: string; args: Record<string, unknown> }[];
      setAnswer: (cmd: string, answer: { value?: unknown; error?: string; hang?: boolean }) => void;
      listening: (event: string) => boolean;
      emit: (event: string, payload: unknown) => void;
    };
    __fixtureCalls?: string[];
    __fixtureQueries?: { method: string; path: string; query: Record<string, unknown> | null }[];
    __firstLook: { classAtBody?: string; groundAtFirstFrame?: string };
    __colourAtBody?: string | null;
    // Set by the wrong-shape tests when the router's developer screen was ever drawn.
    __developerScreen?: boolean;
    // Set by the staff failure tests to what stood in place of a failure, had it ever left.
    __failureLeft?: string | null;
    // Set by the long-text tests to every text the page put on the clipboard.
    __copied?: string[];
    // Set by the staff dialog tests: where the focus stood outside an open dialog, and the stop.
    __focusLeft: () => string[];
    __stopFocusWatch: () => void;
  }
}
