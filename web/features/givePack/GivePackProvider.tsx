import { Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { lazyNamed } from "../../lib/lazyNamed";
import { GivePackContext, type GivePackApi, type GivePackRequest } from "./givePack";

const GivePackDialog = lazyNamed(() => import("./GivePackDialog"), "GivePackDialog");

// The closing animation's length; the content stays until it has played.
const closingMs = 400;

interface Shown {
  request: GivePackRequest;
  // Each opening is a new dialog with its own state and key suffix.
  instance: number;
}

// Mounts the give-pack dialog once for every page.
export function GivePackProvider({ children }: { children: ReactNode }) {
  const [shown, setShown] = useState<Shown | null>(null);
  const [open, setOpen] = useState(false);
  const counter = useRef(0);
  const dropTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  const openDialog = useCallback((request: GivePackRequest) => {
    clearTimeout(dropTimer.current);
    counter.current += 1;
    setShown({ request, instance: counter.current });
    setOpen(true);
  }, []);

  const close = useCallback(() => {
    setOpen(false);
    clearTimeout(dropTimer.current);
    dropTimer.current = setTimeout(() => setShown(null), closingMs);
  }, []);

  useEffect(() => () => clearTimeout(dropTimer.current), []);

  const api = useMemo<GivePackApi>(
    () => ({ open: openDialog, close, current: open && shown ? shown.request : null }),
    [openDialog, close, open, shown],
  );

  return (
    <GivePackContext.Provider value={api}>
      {children}
      {shown && (
        <Suspense fallback={null}>
          <GivePackDialog key={shown.instance} request={shown.request} open={open} onClose={close} />
        </Suspense>
      )}
    </GivePackContext.Provider>
  );
}
