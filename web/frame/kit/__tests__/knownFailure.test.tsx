import { QueryClient, QueryClientProvider, useQuery, type QueryKey } from "@tanstack/react-query";
import { renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it } from "vitest";
import { ApiError } from "../../../lib/apiError";
import { useKnownFailure } from "../QueryFailure";

const failure = new ApiError(500, "Сервер ответил ошибкой");
const never = () => new Promise<never>(() => {});

// Every value the hook gave, render by render, for a query whose answers `answer` decides.
function watch(client: QueryClient, answer: { next: () => Promise<unknown> }, initialKey: QueryKey) {
  const seen: unknown[] = [];
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const hook = renderHook(
    ({ queryKey }: { queryKey: QueryKey }) => {
      const query = useQuery({ queryKey, queryFn: () => answer.next(), retry: false });
      const known = useKnownFailure(query, queryKey);
      seen.push(known);
      return { query, known };
    },
    { wrapper, initialProps: { queryKey: initialKey } },
  );
  return { ...hook, seen };
}

async function failedBefore(client: QueryClient, queryKey: QueryKey) {
  await client.query({ queryKey, queryFn: () => Promise.reject(failure), retry: false }).catch(() => {});
  expect(client.getQueryState(queryKey)?.error).toBe(failure);
}

describe("useKnownFailure", () => {
  it("gives a failure met before the page opened from the first render, while the page's own question runs", async () => {
    const client = new QueryClient();
    await failedBefore(client, ["staff-overview"]);
    const { result, seen } = watch(client, { next: never }, ["staff-overview"]);
    await waitFor(() => expect(result.current.query.fetchStatus).toBe("fetching"));
    expect(result.current.query.error).toBeNull();
    expect(seen.every((known) => known === failure)).toBe(true);
  });

  it("starts a new key from what is known of that key", async () => {
    const client = new QueryClient();
    await failedBefore(client, ["staff-archive", "no_answer"]);
    const { result, rerender } = watch(client, { next: () => Promise.reject(failure) }, ["staff-archive", "all"]);
    await waitFor(() => expect(result.current.known).toBe(failure));

    rerender({ queryKey: ["staff-archive", "not_target"] });
    expect(result.current.known).toBeNull();
    rerender({ queryKey: ["staff-archive", "no_answer"] });
    expect(result.current.known).toBe(failure);
  });
});
