import { useEffect, useState } from "react";

// The current time, re-read every period while active; an inactive clock
// keeps its last reading.
export function useClock(active: boolean, period = 1000): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => setNow(new Date()), period);
    return () => clearInterval(timer);
  }, [active, period]);
  return now;
}
