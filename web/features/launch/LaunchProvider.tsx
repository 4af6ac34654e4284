import { Suspense, useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { LaunchOpenerContext, onLaunchRequested, type LaunchRequest } from "../../lib/launchEvents";
import { lazyNamed } from "../../lib/lazyNamed";

const LaunchDialog = lazyNamed(() => import("./LaunchDialog"), "LaunchDialog");

interface Opening {
  request: LaunchRequest;
  serial: number;
}

// How long a closed dialog keeps its content while it fades out.
const closingMs = 400;

// Mounts the launch dialog for every page; each new request gets a dialog of
// its own, and the window event "arkvel:launch" opens one when none is open.
export function LaunchProvider({ children }: { children: ReactNode }) {
  const [current, setCurrent] = useState<Opening | null>(null);
  const [shown, setShown] = useState<Opening | null>(null);
  const currentRef = useRef<Opening | null>(null);
  const serial = useRef(0);

  const open = useCallback((request: LaunchRequest) => {
    if (currentRef.current?.request === request) return;
    const opening = { request, serial: ++serial.current };
    currentRef.current = opening;
    setCurrent(opening);
    setShown(opening);
  }, []);

  const close = useCallback(() => {
    currentRef.current = null;
    setCurrent(null);
  }, []);

  useEffect(() => {
    if (current !== null) return;
    const timer = window.setTimeout(() => setShown(null), closingMs);
    return () => window.clearTimeout(timer);
  }, [current]);

  useEffect(
    () =>
      onLaunchRequested((request) => {
        if (currentRef.current === null) open(request);
      }),
    [open],
  );

  return (
    <LaunchOpenerContext.Provider value={open}>
      {children}
      {shown && (
        <Suspense fallback={null}>
          <LaunchDialog key={shown.serial} request={shown.request} open={current?.serial === shown.serial} onClose={close} />
        </Suspense>
      )}
    </LaunchOpenerContext.Provider>
  );
}
