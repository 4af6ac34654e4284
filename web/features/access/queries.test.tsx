import type { QueryClient } from "@tanstack/react-query";
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../../lib/apiError";
import { invalidatedBy, recordEndpointCalls, run } from "../../lib/__tests__/queryHarness";
import { createQueryClient } from "../../lib/queries/client";
import { accessKeysQuery, useCreateAccessKey, useRevokeAccessKey } from "./queries";

const server = recordEndpointCalls();

describe("the key list", () => {
  it("is not asked again after a 404", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    server.answer = () => {
      throw new ApiError(404, "x", null);
    };
    const outcome = client.query(accessKeysQuery()).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(60000);
    expect(await outcome).toBeInstanceOf(ApiError);
    expect(server.callsTo("/access-keys")).toBe(1);
  });
});

describe("key mutations", () => {
  // Each runs once answered and once failed: the invalidations follow either way.
  it.each<[string, (client: QueryClient) => Promise<unknown>, string[]]>([
    ["create an access key", (c) => run(c, () => useCreateAccessKey(), "Склад"), ["access-keys"]],
    ["revoke an access key", (c) => run(c, () => useRevokeAccessKey(), 4), ["access-keys"]],
  ])("%s invalidates what it changed", async (_, mutate, expected) => {
    for (const outcome of ["answered", "failed"]) {
      const invalidated = await invalidatedBy(server, mutate, outcome);
      expect(invalidated.sort(), outcome).toEqual([...expected].sort());
    }
  });
});
