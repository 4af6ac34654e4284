import { useCallback, useState, useSyncExternalStore } from "react";

// One component's clock: the time it last read, and the ticks that renew it.
function createClock() {
  let now = new Date();
  return {
    read: () => now,
    // Renews the time at once, then every period, until the answer is called.
    tick(period: number, changed: () => void): () => void {
      const renew = () => {
        now = new Date();
        changed();
      };
      renew();
      const timer = setInterval(renew, period);
      return () => clearInterval(timer);
    },
  };
}

const still = () => () => {};

// The current time, renewed at once when enabled and then every period.
export function useNow(period = 1000, enabled = true): Date {
  const [clock] = useState(createClock);
  const subscribe = useCallback((changed: () => void) => clock.tick(period, changed), [clock, period]);
  return useSyncExternalStore(enabled ? subscribe : still, clock.read, clock.read);
}
