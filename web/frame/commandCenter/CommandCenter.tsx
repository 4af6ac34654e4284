import { Search } from "lucide-react";
import { Suspense, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { lazyNamed } from "../../lib/lazyNamed";
import { searchShortcut } from "../../lib/platformWords";
import { CompactButtonIcon, CompactButtonRoot } from "../kit/CompactButton";
import { Tooltip } from "../kit/Tooltip";
import { AccountMenu } from "./AccountMenu";
import { ConnectionPill } from "./ConnectionPill";
import { LaunchStrip } from "./LaunchStrip";
import { Navigation } from "./Navigation";
import { earlyKey, isPaletteToggle, type EarlyKeys } from "./paletteRules";
import { ScrollRootContext } from "./ScrollRootContext";
import { dragRegion, startWindowDrag } from "./windowDrag";

interface HeldKeys {
  keys: string[];
  released: boolean;
  listener: ((keys: readonly string[]) => void) | null;
}

const noKeysHeld = (): HeldKeys => ({ keys: [], released: false, listener: null });

const CommandPalette = lazyNamed(() => import("./CommandPalette"), "CommandPalette");

// The room for the window's own buttons never shrinks when the page is zoomed out.
const buttonsGap = "w-[max(76px,calc(76px/var(--ui-zoom,1)))] shrink-0";

function Divider() {
  return <span aria-hidden="true" className="h-4 w-px shrink-0 bg-stroke-soft-200" />;
}

// The window chrome around every page once the user is signed in: the
// sections, the connection, the search and the account on the first row,
// running launches on the second; both rows move the window. The page
// scrolls in the container below.
export function CommandCenter({ children }: { children: ReactNode }) {
  const [paletteOpen, setPaletteOpen] = useState(false);
  // The search's code loads when it is first opened and stays for its closing.
  const [paletteUsed, setPaletteUsed] = useState(false);
  if (paletteOpen && !paletteUsed) setPaletteUsed(true);
  const [scrollRoot, setScrollRoot] = useState<HTMLElement | null>(null);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isPaletteToggle(event)) return;
      event.preventDefault();
      setPaletteOpen((open) => !open);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, []);

  // Until the palette's box holds what was typed while it opened (its code loads on the first
  // opening), keys are held for it rather than reaching the page below.
  const early = useRef<HeldKeys>(noKeysHeld());
  useEffect(() => {
    if (!paletteOpen) {
      early.current = noKeysHeld();
      return;
    }
    const onKey = (event: KeyboardEvent) => {
      const held = early.current;
      if (held.released) return;
      const key = earlyKey(event);
      if (key === null) return;
      event.preventDefault();
      event.stopPropagation();
      if (key === "Escape") {
        setPaletteOpen(false);
        return;
      }
      held.keys.push(key);
      held.listener?.(held.keys.slice());
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [paletteOpen]);
  const earlyKeys = useMemo<EarlyKeys>(
    () => ({
      held: () => early.current.keys.slice(),
      listen: (listener) => {
        early.current.listener = listener;
        listener(early.current.keys.slice());
      },
      release: () => {
        early.current = { ...noKeysHeld(), released: true };
      },
    }),
    [],
  );

  return (
    <div data-slot="command-center" className="app-canvas flex h-screen flex-col">
      <header {...dragRegion} onMouseDown={startWindowDrag} className="app-chrome flex shrink-0 flex-col">
        <div {...dragRegion} className="flex min-h-[max(44px,calc(44px/var(--ui-zoom,1)))] items-center gap-3 pr-3">
          <div {...dragRegion} className={buttonsGap} />
          <Navigation />
          <div {...dragRegion} className="flex shrink-0 items-center gap-3">
            <ConnectionPill />
            <Divider />
            <Tooltip
              side="bottom"
              content={
                <>
                  Найти компанию <span className="opacity-60">{searchShortcut}</span>
                </>
              }
            >
              <CompactButtonRoot variant="ghost" aria-label="Найти компанию" onClick={() => setPaletteOpen(true)}>
                <CompactButtonIcon as={Search} />
              </CompactButtonRoot>
            </Tooltip>
            <Divider />
            <AccountMenu />
          </div>
        </div>
        <div {...dragRegion} className="flex h-10 items-center pr-3">
          <div {...dragRegion} className={buttonsGap} />
          <LaunchStrip />
        </div>
      </header>
      <div ref={setScrollRoot} data-slot="page-scroll" className="min-h-0 flex-1 overflow-y-auto overscroll-none">
        <ScrollRootContext.Provider value={scrollRoot}>{children}</ScrollRootContext.Provider>
      </div>
      {paletteUsed && (
        <Suspense fallback={null}>
          <CommandPalette open={paletteOpen} onOpenChange={setPaletteOpen} earlyKeys={earlyKeys} />
        </Suspense>
      )}
    </div>
  );
}
