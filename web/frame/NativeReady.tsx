import { useEffect, useRef } from "react";
import { invokeNative, isNativeShell } from "../lib/bridge";

// The shell keeps its window hidden until the page has rendered; this tells it
// once, after the first render. The ref keeps StrictMode's second effect run quiet.
export function NativeReady() {
  const sent = useRef(false);
  useEffect(() => {
    if (sent.current) return;
    sent.current = true;
    if (!isNativeShell()) return;
    // Neither waits for the other; an older shell's rejection changes nothing.
    invokeNative("show_main_window", {}).catch(() => {});
    invokeNative("headless_ready", {}).catch(() => {});
  }, []);
  return null;
}
