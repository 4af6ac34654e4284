import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo, Socket } from "node:net";
import { isAccessKey } from "../../web/lib/accessKey";
import { exportFile, stageUpload } from "./files";
import { ApiError } from "../../web/lib/apiError";
import {
  createFixtureServer,
  FixtureNoDataError,
  type FixtureRequest,
  type FixtureScenario,
  type Switches,
} from "../../web/demo/fixtureServer";

// The interface's demo server behind HTTP on the loopback interface, so that
// the real program can run against it: the API below "/v1" for any key of the
// access-key form, and the health probe.

export interface DemoServerOptions {
  // 0 picks a free port.
  port: number;
  scenario: FixtureScenario;
  switches?: ReadonlyMap<string, string>;
}

export interface RunningDemoServer {
  port: number;
  close(): Promise<void>;
}

const bodyLimitBytes = 1 << 20;
const uploadLimitBytes = 64 << 20;

class HttpFailure extends Error {
  constructor(
    readonly status: number,
    readonly body: unknown,
  ) {
    super(`HTTP ${status}`);
  }
}

function send(response: ServerResponse, status: number, body: unknown, headers: Record<string, string> = {}): void {
  const text = JSON.stringify(body ?? null);
  response.writeHead(status, {
    "Content-Type": "application/json; charset=utf-8",
    "Content-Length": Buffer.byteLength(text),
    "Cache-Control": "no-store",
    ...headers,
  });
  response.end(text);
}

// The error body a server gives: an `error` object when there is a code, else a `detail` text.
const errorBody = (detail: string, code: string | null) => (code === null ? { detail } : { error: { code, message: detail } });

function bearerKey(request: IncomingMessage): string | null {
  const match = /^Bearer\s+(\S+)$/i.exec(request.headers.authorization ?? "");
  return match?.[1] ?? null;
}

async function readBody(request: IncomingMessage, limit: number): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of request) {
    const buffer = chunk as Buffer;
    size += buffer.length;
    if (size > limit) throw new HttpFailure(413, { detail: "Request body too large" });
    chunks.push(buffer);
  }
  return Buffer.concat(chunks);
}

async function readJson(request: IncomingMessage): Promise<unknown> {
  const text = (await readBody(request, bodyLimitBytes)).toString("utf8");
  if (text.trim() === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    throw new HttpFailure(422, { detail: [{ msg: "body: not valid JSON" }] });
  }
}

function headerText(value: string | string[] | undefined): string | null {
  const text = Array.isArray(value) ? value[0] : value;
  return text === undefined || text === "" ? null : text;
}

export async function startDemoServer(options: DemoServerOptions): Promise<RunningDemoServer> {
  const fixture = createFixtureServer();
  const switchValues = options.switches ?? new Map<string, string>();
  const switches: Switches = { get: (name) => switchValues.get(name) ?? null };

  async function handle(request: IncomingMessage, response: ServerResponse): Promise<void> {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    const method = request.method ?? "GET";
    if (url.pathname === "/health/live") {
      if (method !== "GET" && method !== "HEAD") throw new HttpFailure(405, { detail: "Method Not Allowed" });
      send(response, 200, { status: "ok" });
      return;
    }
    if (!url.pathname.startsWith("/v1/")) throw new HttpFailure(404, { detail: "Not Found" });
    if (method !== "GET" && method !== "POST") throw new HttpFailure(405, { detail: "Method Not Allowed" });
    const key = bearerKey(request);
    if (key === null || !isAccessKey(key)) {
      throw new HttpFailure(401, errorBody("Invalid bearer token", "unauthorized"));
    }
    // Whole files travel outside the JSON API: an upload into the staging area
    // and an export's file.
    if (method === "POST" && url.pathname === "/v1/imports/stage") {
      const fileName = url.searchParams.get("file_name") ?? "";
      if (fileName === "") throw new HttpFailure(422, { detail: [{ msg: "file_name: required" }] });
      const bytes = await readBody(request, uploadLimitBytes);
      if (bytes.length === 0) throw new HttpFailure(422, { detail: "The file is empty" });
      send(response, 200, stageUpload(bytes, fileName));
      return;
    }
    const filePath = /^\/v1\/exports\/([^/]+)\/files\/([^/]+)$/.exec(url.pathname);
    if (method === "GET" && filePath) {
      const [, exportId = "", name = ""] = filePath;
      const file = exportFile(decodeURIComponent(exportId), decodeURIComponent(name));
      if (!file) throw new HttpFailure(404, { detail: "Export file not found" });
      response.writeHead(200, {
        "Content-Type": file.contentType,
        "Content-Length": file.bytes.length,
        "Cache-Control": "no-store",
      });
      response.end(file.bytes);
      return;
    }
    const fixtureRequest: FixtureRequest = {
      method,
      path: url.pathname.slice("/v1".length),
      query: [...url.searchParams],
      body: await readJson(request),
      idempotencyKey: headerText(request.headers["idempotency-key"]),
    };
    let answer: unknown;
    try {
      answer = await fixture.answer({ scenario: options.scenario, switches, methodPage: true, testKey: null }, fixtureRequest);
    } catch (failure) {
      if (failure instanceof ApiError) {
        // No HTTP answer at all: the connection just goes away.
        if (failure.status === 0) {
          request.socket.destroy();
          return;
        }
        throw new HttpFailure(failure.status, errorBody(failure.detail, failure.code));
      }
      if (failure instanceof FixtureNoDataError) throw new HttpFailure(404, { detail: failure.message });
      throw failure;
    }
    send(response, 200, answer);
  }

  const sockets = new Set<Socket>();
  const server = createServer((request, response) => {
    handle(request, response).catch((failure: unknown) => {
      if (response.headersSent) return;
      if (failure instanceof HttpFailure) {
        send(response, failure.status, failure.body, failure.status === 401 ? { "WWW-Authenticate": "Bearer" } : {});
        return;
      }
      console.error("demo-server:", failure);
      send(response, 500, { detail: "internal server error" });
    });
  });
  server.on("connection", (socket) => {
    sockets.add(socket);
    socket.on("close", () => sockets.delete(socket));
  });
  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(options.port, "127.0.0.1", () => {
      server.off("error", reject);
      resolve();
    });
  });
  const { port } = server.address() as AddressInfo;
  return {
    port,
    close: () =>
      new Promise<void>((resolve) => {
        server.close(() => resolve());
        // Hanging answers keep their connections open; end them too.
        for (const socket of sockets) socket.destroy();
      }),
  };
}
