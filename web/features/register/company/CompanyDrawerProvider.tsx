import { Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { lazyNamed } from "../../../lib/lazyNamed";
import { CompanyDrawerContext, type CompanyDrawerApi } from "./companyDrawer";

const CompanyDrawer = lazyNamed(() => import("./CompanyDrawer"), "CompanyDrawer");

interface Opening {
  id: number;
  serial: number;
}

// The sheet's slide-out time: the last company stays drawn until then.
const closingMs = 250;

// Mounts the company card for every page. Each opening is a card of its own,
// so opening the same company again builds it afresh.
export function CompanyDrawerProvider({ children }: { children: ReactNode }) {
  const [current, setCurrent] = useState<Opening | null>(null);
  const [shown, setShown] = useState<Opening | null>(null);
  const serial = useRef(0);

  const open = useCallback((id: number) => {
    const opening = { id, serial: ++serial.current };
    setCurrent(opening);
    setShown(opening);
  }, []);
  const close = useCallback(() => setCurrent(null), []);

  useEffect(() => {
    if (current !== null) return;
    const timer = window.setTimeout(() => setShown(null), closingMs);
    return () => window.clearTimeout(timer);
  }, [current]);

  const api = useMemo<CompanyDrawerApi>(() => ({ open, close, openId: current?.id ?? null }), [open, close, current]);

  return (
    <CompanyDrawerContext.Provider value={api}>
      {children}
      {shown && (
        <Suspense fallback={null}>
          <CompanyDrawer key={shown.serial} id={shown.id} open={current?.serial === shown.serial} onClose={close} />
        </Suspense>
      )}
    </CompanyDrawerContext.Provider>
  );
}
