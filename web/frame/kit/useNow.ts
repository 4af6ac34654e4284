import { useEffect, useState } from "react";

// The current time, renewed at once when enabled and then every period.
export function useNow(period = 1000, enabled = true): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    if (!enabled) return;
    setNow(new Date());
    const timer = setInterval(() => setNow(new Date()), period);
    return () => clearInterval(timer);
  }, [period, enabled]);
  return now;
}
