import { hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useState } from "react";
import { heldFailure, type FailureSource } from "../../frame/kit/QueryFailure";

interface Held {
  key: string;
  failure: unknown;
}

// The query's failure, held through its refetches like `useHeldFailures`, and
// also known from the first render: a page opened on a query that has already
// failed (the navigation's badges ask for the staff overview and the birthdays
// too) asks again as it mounts, and that fetch clears the error before the page
// has seen it. A new key starts from what the cache knows of that key.
export function useKnownFailure(query: FailureSource, queryKey: QueryKey): unknown {
  const client = useQueryClient();
  const key = hashKey(queryKey);
  const cached = () => client.getQueryState(queryKey)?.error ?? null;
  const [held, setHeld] = useState<Held>(() => ({ key, failure: cached() }));
  const previous = held.key === key ? held.failure : cached();
  const failure = heldFailure(query, previous);
  if (held.key !== key || held.failure !== failure) setHeld({ key, failure });
  return failure;
}
