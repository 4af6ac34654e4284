import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import type { RegistryQuery } from "../../lib/records";
import { registrySummaryQuery, useRegistrySummary } from "./queries";
import type { CountState } from "./registryFilter";

const slowCountMs = 5000;

// The query's count and mobile count; null while a new query's numbers load. A count that
// takes over 5 s is slow.
export function useRegistryCount(query: RegistryQuery, identity: string) {
  const client = useQueryClient();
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

  // A failed count stays failed while it is asked again, until a number comes.
  const failedNow = summary.isError && !summary.isFetching;
  const [failedFor, setFailedFor] = useState<string | null>(null);
  if (failedNow && failedFor !== identity) setFailedFor(identity);
  if (total !== null && failedFor !== null) setFailedFor(null);
  const failed = failedNow || (failedFor === identity && total === null);

  const countState: CountState = total !== null ? "ready" : failed ? "failed" : slowSince === identity ? "slow" : "loading";

  // Asking again drops a request still on its way: joining it would only wait on it longer.
  const recount = () => {
    const { queryKey } = registrySummaryQuery(query);
    void client.cancelQueries({ queryKey, exact: true }).then(() => client.refetchQueries({ queryKey, exact: true }));
  };

  return { total, withMobile, countState, recount };
}
