// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { demoAccessKey } from "./identity";

// The loopback demo server (tools/demo-server) on a free port, over real HTTP.
// Its module is loaded by address: it is Node code, type-checked on its own.

interface RunningDemoServer {
  port: number;
  close(): Promise<void>;
}

interface DemoServerModule {
  startDemoServer: (options: { port: number; scenario: string; switches?: ReadonlyMap<string, string> }) => Promise<RunningDemoServer>;
}

// Real time here: the server builds the sample register on its first register call.
const serverModule = new URL("../../tools/demo-server/server.ts", import.meta.url).href;

const start = async (scenario: string, switches = new Map<string, string>()) => {
  const { startDemoServer } = (await import(/* @vite-ignore */ serverModule)) as DemoServerModule;
  return startDemoServer({ port: 0, scenario, switches });
};

const goodKey = demoAccessKey(1, "loopback");

let server: RunningDemoServer;
let base: string;

beforeAll(async () => {
  server = await start("demo");
  base = `http://127.0.0.1:${server.port}`;
});

afterAll(async () => {
  await server.close();
});

const call = (path: string, init: RequestInit & { key?: string | null } = {}) => {
  const headers = new Headers(init.headers);
  const key = init.key === undefined ? goodKey : init.key;
  if (key !== null) headers.set("Authorization", `Bearer ${key}`);
  return fetch(base + path, { ...init, headers });
};

describe("loopback demo server", () => {
  it("listens on the port it was given, 0 meaning a free one", () => {
    expect(server.port).toBeGreaterThan(0);
  });

  it("answers GET /v1/me for a key of the access-key form", async () => {
    const response = await call("/v1/me");
    expect(response.status).toBe(200);
    expect(response.headers.get("content-type")).toMatch(/^application\/json/);
    expect(await response.json()).toEqual({ name: "Владелец", role: "owner", key_id: 1, legacy: false });
  });

  it.each([
    ["a key of another form", "akv_tooShort"],
    ["no key", null],
  ])("answers 401 with the error body for %s", async (_, key) => {
    const response = await call("/v1/me", { key });
    expect(response.status).toBe(401);
    expect(await response.json()).toEqual({ error: { code: "unauthorized", message: "Invalid bearer token" } });
  });

  it("answers /health/live without a key", async () => {
    const response = await call("/health/live", { key: null });
    expect(response.status).toBe(200);
    expect(await response.json()).toEqual({ status: "ok" });
  });

  it("gives a real server's statuses and error bodies", async () => {
    const missing = await call("/v1/places/10999");
    expect([missing.status, await missing.json()]).toEqual([404, { detail: "Place not found" }]);
    const unknown = await call("/v1/no/such/thing");
    expect([unknown.status, await unknown.json()]).toEqual([404, { detail: "fixture: no data for GET /no/such/thing" }]);
    const outside = await call("/elsewhere");
    expect(outside.status).toBe(404);
    const method = await call("/v1/me", { method: "DELETE" });
    expect(method.status).toBe(405);
    const broken = await call("/v1/access-keys", { method: "POST", body: "{", headers: { "Content-Type": "application/json" } });
    expect(broken.status).toBe(422);
  });

  it("passes JSON bodies, queries and the idempotency key through", async () => {
    const build = () =>
      call("/v1/datasets/from-filter", {
        method: "POST",
        headers: { "Content-Type": "application/json", "Idempotency-Key": "arkvel-filter-loopback" },
        body: JSON.stringify({ name: "Москва", description: null, filter: { region: ["77"] } }),
      }).then((r) => r.json() as Promise<{ dataset: { id: number } }>);
    const first = await build();
    expect((await build()).dataset.id).toBe(first.dataset.id);
    const page = await call("/v1/registry?region=77&region=78&limit=3").then(
      (r) => r.json() as Promise<{ items: { region: { code: string } }[] }>,
    );
    expect(page.items).toHaveLength(3);
    expect(page.items.every((o) => ["77", "78"].includes(o.region.code))).toBe(true);
  });

  it("takes an import upload as the raw file and answers its staging record", async () => {
    const bytes = new TextEncoder().encode("ИНН;Название\n7701234567;Ромашка\n");
    const response = await call("/v1/imports/stage?file_name=%D0%BA%D0%BB%D0%B8%D0%B5%D0%BD%D1%82%D1%8B.csv", {
      method: "POST",
      body: bytes,
    });
    expect(response.status).toBe(200);
    const staged = (await response.json()) as { staging_object_id: string; file_hash: string; file_name: string };
    const digest = Array.from(new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)), (b) => b.toString(16).padStart(2, "0")).join(
      "",
    );
    expect(staged).toMatchObject({ file_hash: digest, file_name: "клиенты.csv" });
    expect(staged.staging_object_id).not.toBe("");
    expect((await call("/v1/imports/stage?file_name=a.csv", { method: "POST", body: "" })).status).toBe(422);
    expect((await call("/v1/imports/stage", { method: "POST", body: "x" })).status).toBe(422);
  });

  it("serves the files of a finished export, and 404 for another", async () => {
    const created = (await call("/v1/exports", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ format: "csv", dataset_id: 301 }),
    }).then((r) => r.json())) as { task_id: number };
    expect(created.task_id).toBeGreaterThan(0);
    const csv = await call("/v1/exports/demo-export-0001/files/contacts.csv");
    expect(csv.status).toBe(200);
    expect(csv.headers.get("content-type")).toMatch(/^text\/csv/);
    const lines = (await csv.text()).trimEnd().split("\r\n");
    expect(lines[0]).toBe("Компания,ИНН,Регион,Сотрудники");
    expect(lines).toHaveLength(413);
    const xlsx = new Uint8Array(await (await call("/v1/exports/demo-export-0001/files/profiles.xlsx")).arrayBuffer());
    expect([...xlsx.slice(0, 2)]).toEqual([0x50, 0x4b]);
    expect((await call("/v1/exports/demo-export-0001/files/other.csv")).status).toBe(404);
    expect((await call("/v1/exports/other/files/contacts.csv")).status).toBe(404);
    expect((await call("/v1/exports/demo-export-0001/files/contacts.csv", { key: null })).status).toBe(401);
  });

  it("drops the connection where the demo gives no HTTP answer", async () => {
    const offline = await start("offline");
    try {
      await expect(fetch(`http://127.0.0.1:${offline.port}/v1/me`, { headers: { Authorization: `Bearer ${goodKey}` } })).rejects.toThrow();
      expect((await fetch(`http://127.0.0.1:${offline.port}/health/live`)).status).toBe(200);
    } finally {
      await offline.close();
    }
  });

  it("closes with hanging requests still open", async () => {
    const hanging = await start("demo", new Map([["demo-me", "hang"]]));
    const pending = fetch(`http://127.0.0.1:${hanging.port}/v1/me`, { headers: { Authorization: `Bearer ${goodKey}` } }).catch(
      () => "closed",
    );
    // The server takes connections in order: once a later one is answered, the hanging one is in.
    expect((await fetch(`http://127.0.0.1:${hanging.port}/health/live`)).status).toBe(200);
    await hanging.close();
    expect(await pending).toBe("closed");
  });
});
