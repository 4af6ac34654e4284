import { useEffect, useState } from "react";

// How long until the next local midnight, from a moment.
export function msToNextDay(now: Date): number {
  const next = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  return Math.max(1, next.getTime() - now.getTime());
}

// The current time, re-read every period while active, and again the moment a new day begins,
// so words such as "завтра" turn at midnight, not up to a period later. An inactive clock keeps
// its last reading.
export function useClock(active: boolean, period = 1000): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => setNow(new Date()), period);
    return () => clearInterval(timer);
  }, [active, period]);
  useEffect(() => {
    if (!active) return;
    const timer = setTimeout(() => setNow(new Date()), msToNextDay(now));
    return () => clearTimeout(timer);
  }, [active, now]);
  return now;
}
