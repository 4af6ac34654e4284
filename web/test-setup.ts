import { cleanup, configure } from "@testing-library/react";
import { afterEach, beforeAll } from "vitest";

// findBy… and waitFor poll until their condition holds; the limit only ends a wait that would
// never succeed, so it is sized for a slow, loaded machine.
configure({ asyncUtilTimeout: 30_000 });

afterEach(() => {
  cleanup();
});

// A page loads the answers' schemas beside its first request; tests start with them loaded, so
// that a fake clock never waits on a module being read from disk.
beforeAll(async () => {
  await import("./lib/schemas");
});

// jsdom has no ResizeObserver; parts that measure themselves get one that never reports.
if (!("ResizeObserver" in globalThis)) {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}
