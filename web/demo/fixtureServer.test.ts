// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { isAccessKey } from "../lib/accessKey";
import type { AccessKey, CurrentUser, IssuedAccessKey, Pipeline } from "../lib/records";
import { DemoHarness, errorParts } from "./demoHarness";
import { demoAccessKey, demoKeyAlphabet } from "./identity";
import { parkMiller } from "./random";
import { companyByNumber, universe } from "./registry";

// Each test file builds the 12480 sample companies afresh; a busy machine needs the time.
beforeEach(() => {
  vi.useFakeTimers({ now: new Date("2026-03-10T09:00:00Z") });
});

afterEach(() => {
  vi.useRealTimers();
});

describe("generators", () => {
  it("Park–Miller gives the minimal standard's 10000th value from seed 1", () => {
    const next = parkMiller(1);
    let value = 0;
    for (let i = 0; i < 10000; i++) value = next();
    expect(Math.round(value * 2147483646 + 1)).toBe(1043618065);
  });

  it("moves a seed at or below zero into range", () => {
    expect(parkMiller(0)()).toBe(parkMiller(2147483646)());
    expect(parkMiller(-5)()).toBe(parkMiller(2147483641)());
  });

  it("builds the same company from its number on every run", () => {
    const company = companyByNumber(4321);
    expect(company?.org).toMatchObject({ id: 4321 });
    expect(company?.org.inn).toMatch(/^00\d{8}(\d{2})?$/);
    // The universe covers 1000…13479 once each.
    const numbers = new Set(universe().map((c) => c.n));
    expect(numbers.size).toBe(12480);
    expect(Math.min(...numbers)).toBe(1000);
    expect(Math.max(...numbers)).toBe(13479);
    expect(universe()[1]?.n).toBe(1000 + 7919);
  });
});

describe("dispatch", () => {
  it("answers after 120 ms at the earliest", async () => {
    const h = new DemoHarness();
    const me = h.request("GET", "/me");
    expect(await h.stillPending(me, 119)).toBe(true);
    expect(await h.stillPending(me, 1)).toBe(false);
  });

  it("fails every call offline under the offline scenario", async () => {
    const h = new DemoHarness({ scenario: "offline" });
    const error = await h.failure(h.request("GET", "/me"));
    expect(errorParts(error)).toEqual({ status: 0, code: "offline", detail: "offline" });
    expect(error.offline).toBe(true);
  });

  it("names the method and path it has no data for", async () => {
    const h = new DemoHarness();
    await expect(h.settle(h.request("GET", "/no/such/thing"))).rejects.toThrow("fixture: no data for GET /no/such/thing");
  });

  it("keeps its world to itself: answers are copies", async () => {
    const h = new DemoHarness();
    const first = await h.get<{ items: AccessKey[] }>("/access-keys");
    first.items.length = 0;
    expect((await h.get<{ items: AccessKey[] }>("/access-keys")).items).toHaveLength(4);
  });
});

describe("identity and access keys", () => {
  it.each([
    [{}, null, { role: "owner", key_id: 1 }],
    [{ "demo-me": "member" }, null, { role: "member", key_id: 4 }],
    [{}, demoAccessKey(3, "x"), { role: "owner" }],
  ])("GET /me with switches %j and test key %j", async (switches, testKey, user) => {
    const h = new DemoHarness({ switches, testKey });
    expect(await h.get<CurrentUser>("/me")).toMatchObject(user);
  });

  it.each([
    [{ "demo-me": "revoked" }, null],
    [{}, "akv_short"],
  ])("GET /me refuses with 401 under %j, test key %j", async (switches, testKey) => {
    const h = new DemoHarness({ switches, testKey });
    expect(errorParts(await h.failure(h.request("GET", "/me")))).toEqual({
      status: 401,
      code: "unauthorized",
      detail: "Invalid bearer token",
    });
  });

  it("never answers /me or the keys under demo-me=hang", async () => {
    const h = new DemoHarness({ switches: { "demo-me": "hang" } });
    expect(await h.stillPending(h.request("GET", "/me"), 60000)).toBe(true);
    expect(await h.stillPending(h.request("GET", "/access-keys"), 60000)).toBe(true);
  });

  it("lists keys live first, owners first, newest first; none in the empty scenario", async () => {
    const h = new DemoHarness();
    const { items } = await h.get<{ items: AccessKey[] }>("/access-keys");
    expect(items.map((k) => [k.id, k.role, k.revoked_at === null])).toEqual([
      [1, "owner", true],
      [4, "member", true],
      [2, "member", true],
      [3, "member", false],
    ]);
    const empty = new DemoHarness({ scenario: "empty" });
    expect((await empty.get<{ items: AccessKey[] }>("/access-keys")).items).toEqual([]);
  });

  it("issues keys of the access-key form, the same for the same id and name", async () => {
    const h = new DemoHarness();
    const issued = await h.post<IssuedAccessKey>("/access-keys", { name: "  Новый   ноутбук " });
    expect(issued).toMatchObject({ id: 10, name: "Новый ноутбук", role: "member", revoked_at: null });
    expect(isAccessKey(issued.key)).toBe(true);
    expect(Array.from(issued.key.slice(4)).every((c) => demoKeyAlphabet.includes(c))).toBe(true);
    expect(demoKeyAlphabet).toHaveLength(56);
    expect(issued.key).toBe(demoAccessKey(10, "Новый ноутбук"));
    expect(issued.prefix).toBe(issued.key.slice(0, 8));
    const stored = (await h.get<{ items: AccessKey[] }>("/access-keys")).items.find((k) => k.id === 10);
    expect(stored).toBeDefined();
    expect(stored).not.toHaveProperty("key");
    expect((await h.post<IssuedAccessKey>("/access-keys", { name: "Второй" })).id).toBe(11);
  });

  it.each([
    ["POST", "/access-keys", { name: "   " }, { status: 409, code: "conflict", detail: "Access key name must be 1-80 characters" }],
    [
      "POST",
      "/access-keys",
      { name: "к".repeat(81) },
      { status: 409, code: "conflict", detail: "Access key name must be 1-80 characters" },
    ],
    ["POST", "/access-keys/99/revoke", undefined, { status: 404, code: "not_found", detail: "Access key not found" }],
    ["POST", "/access-keys/1/revoke", undefined, { status: 409, code: "conflict", detail: "Owner keys cannot be revoked from the app" }],
  ] as const)("%s %s %j fails", async (method, path, body, expected) => {
    const h = new DemoHarness();
    expect(errorParts(await h.failure(h.request(method, path, { body })))).toEqual(expected);
  });

  it("revokes a member key once and keeps the first moment", async () => {
    const h = new DemoHarness();
    const first = await h.post<{ id: number; revoked_at: string }>("/access-keys/2/revoke");
    await vi.advanceTimersByTimeAsync(60000);
    const again = await h.post<{ id: number; revoked_at: string }>("/access-keys/2/revoke");
    expect(again).toEqual(first);
    const revokedBefore = await h.post<{ revoked_at: string }>("/access-keys/3/revoke");
    expect(Date.parse(revokedBefore.revoked_at)).toBeLessThan(Date.parse(first.revoked_at));
  });

  it("refuses a member the key endpoints with 403", async () => {
    const h = new DemoHarness({ switches: { "demo-me": "member" } });
    for (const call of [h.request("GET", "/access-keys"), h.request("POST", "/access-keys", { body: { name: "x" } })]) {
      expect(errorParts(await h.failure(call))).toEqual({ status: 403, code: "forbidden", detail: "Owner access required" });
    }
  });
});

describe("dashboard switch", () => {
  it.each([
    ["drop", "offline"],
    ["slow", "timeout"],
  ])("under %s every call fails from 3000 ms after the first, as %s", async (mode, code) => {
    const h = new DemoHarness({ switches: { "demo-dash": mode } });
    await h.get("/overview");
    await vi.advanceTimersByTimeAsync(2500);
    await h.get("/methods");
    await vi.advanceTimersByTimeAsync(500);
    const error = await h.failure(h.request("GET", "/overview"));
    expect(errorParts(error)).toEqual({ status: 0, code, detail: code });
    // Identity is asked before the dashboard switch.
    expect(await h.get<CurrentUser>("/me")).toMatchObject({ role: "owner" });
  });

  it("keeps one method's jobs in each pipeline column and scales the totals", async () => {
    const h = new DemoHarness();
    const all = await h.get<Pipeline>("/pipeline");
    expect([all.queued.items.length, all.working.items.length, all.done.items.length]).toEqual([24, 2, 30]);
    for (const method of ["telegram", "bothub"] as const) {
      const one = await h.get<Pipeline>("/pipeline", { method });
      for (const column of ["queued", "working", "done"] as const) {
        const kept = all[column].items.filter((j) => j.method_code === method);
        expect(one[column].items.map((j) => j.job_id)).toEqual(kept.map((j) => j.job_id));
        expect(one[column].total).toBe(Math.round((all[column].total * kept.length) / all[column].items.length));
      }
    }
  });
});
