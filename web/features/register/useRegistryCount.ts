import { useEffect, useState } from "react";
import type { RegistryQuery } from "../../lib/records";
import { useRegistrySummary } from "./queries";
import type { CountState } from "./registryFilter";

const slowCountMs = 5000;

// The query's count and mobile count; null while a new query's numbers load. A count that
// takes over 5 s is slow.
export function useRegistryCount(query: RegistryQuery, identity: string) {
  const summary = useRegistrySummary(query);
  const total = summary.isPlaceholderData ? null : (summary.data?.total ?? null);
  const withMobile = summary.isPlaceholderData ? null : (summary.data?.with_mobile ?? null);

  const [slowSince, setSlowSince] = useState<string | null>(null);
  const [timedQuery, setTimedQuery] = useState(identity);
  if (timedQuery !== identity) {
    setTimedQuery(identity);
    setSlowSince(null);
  }
  useEffect(() => {
    const timer = window.setTimeout(() => setSlowSince(identity), slowCountMs);
    return () => window.clearTimeout(timer);
  }, [identity]);
  const countState: CountState =
    total !== null ? "ready" : summary.isError && !summary.isFetching ? "failed" : slowSince === identity ? "slow" : "loading";

  return { total, withMobile, countState, recount: () => void summary.refetch() };
}
