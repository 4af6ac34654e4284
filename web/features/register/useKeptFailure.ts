import { useState } from "react";
import { heldFailure, type FailureSource } from "../../frame/kit/QueryFailure";

// A query's failure, kept in place while the same request is asked again (the query layer
// clears it the moment the retry starts); a request for another key starts without it.
export function useKeptFailure(query: FailureSource, key: string): unknown {
  const [kept, setKept] = useState<{ key: string; failure: unknown }>({ key, failure: null });
  const failure = heldFailure(query, kept.key === key ? kept.failure : null);
  if (kept.key !== key || kept.failure !== failure) setKept({ key, failure });
  return failure;
}
