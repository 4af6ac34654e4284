// @ts-check
// A loopback server between a page and the demo server that makes the demo's answers
// hostile in size: a list of 100,000 rows where a page of rows is due, or a dozen texts of
// 1 MiB. The page's own origin is routed to it at the network level, so bodies of any size
// reach the page as a real server would send them (not through the test's control pipe). The
// server runs in a thread of its own: making bodies of a hundred megabytes must not hold up the
// test's own answers from the page.
import { createServer } from "node:http";
import { isMainThread, parentPort, Worker, workerData } from "node:worker_threads";
import { key } from "./session.mjs";

export const hostileRows = 100_000;
const megabyteText = "Ж".repeat(1 << 19) + "ж".repeat(1 << 19);

/** @param {unknown} value @returns {value is Record<string, unknown>} */
const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * The answer's JSON text with its first list of rows grown to `hostileRows` copies of its first
 * row. The text is put together from the row's own text: a hundred megabytes are made in a
 * moment. An answer with no rows at all comes back as it was.
 * @param {string} text
 */
export function manyRows(text) {
  const marker = "\u0000rows\u0000";
  // Set inside the walk, where the flow of this function cannot see.
  const found = { row: /** @type {string | null} */ (null) };
  /** @param {unknown} value @returns {unknown} */
  const walk = (value) => {
    if (found.row !== null) return value;
    if (Array.isArray(value)) {
      if (isObject(value[0])) {
        found.row = JSON.stringify(value[0]);
        return marker;
      }
      return value.map(walk);
    }
    if (isObject(value)) return Object.fromEntries(Object.entries(value).map(([name, member]) => [name, walk(member)]));
    return value;
  };
  const outline = JSON.stringify(walk(/** @type {unknown} */ (JSON.parse(text))));
  const { row } = found;
  if (row === null) return text;
  return outline.replace(JSON.stringify(marker), () => `[${new Array(hostileRows).fill(row).join(",")}]`);
}

// Fields whose texts are codes, dates, addresses or cursors: a page reads them, not shows them.
const codeLike =
  /(^|_)(code|codes|state|status|phase|kind|reason|cursor|at|date|url|href|key|token|id|role|result|category|format|type|method)$/;

/**
 * The answer's JSON text with up to twelve of its shown texts made 1 MiB long.
 * @param {string} text
 */
export function longTexts(text) {
  let left = 12;
  /** @param {unknown} value @param {string} name @returns {unknown} */
  const walk = (value, name) => {
    if (typeof value === "string") {
      if (left === 0 || codeLike.test(name) || /^\d{4}-\d\d-\d\d/.test(value) || !/[А-Яа-яЁё]/.test(value)) return value;
      left -= 1;
      return megabyteText;
    }
    if (Array.isArray(value)) return value.map((member) => walk(member, name));
    if (isObject(value)) return Object.fromEntries(Object.entries(value).map(([field, member]) => [field, walk(member, field)]));
    return value;
  };
  return JSON.stringify(walk(/** @type {unknown} */ (JSON.parse(text)), ""));
}

/** @typedef {"rows" | "texts"} Hostility */

/** @type {Record<Hostility, (text: string) => string>} */
const changes = { rows: manyRows, texts: longTexts };

/**
 * The server itself, in its worker: passes each request on to `upstream` (the demo server)
 * and answers its GET requests with the demo's JSON body changed; tells the test each path
 * it changed.
 * @param {string} upstream
 * @param {Hostility} hostility
 * @param {import("node:worker_threads").MessagePort} port
 */
function serve(upstream, hostility, port) {
  const change = changes[hostility];
  // A polling page asks again every few seconds; a body of a hundred megabytes is made once.
  /** @type {Map<string, string>} */
  const made = new Map();
  const server = createServer((request, response) => {
    /** @type {Buffer[]} */
    const chunks = [];
    request.on("data", (/** @type {Buffer} */ chunk) => chunks.push(chunk));
    request.on("end", () => {
      void (async () => {
        const address = new URL(request.url ?? "/", upstream);
        const method = request.method ?? "GET";
        const body = Buffer.concat(chunks);
        const answer = await fetch(`${upstream}${address.pathname}${address.search}`, {
          method,
          headers: { Authorization: `Bearer ${key}`, "Content-Type": "application/json", Accept: "application/json" },
          body: method === "GET" || body.length === 0 ? undefined : body,
        });
        const text = await answer.text();
        const changing = method === "GET" && answer.status === 200 && text !== "";
        const sent = changing ? (made.get(text) ?? change(text)) : text;
        if (changing) {
          made.set(text, sent);
          port.postMessage({ changed: address.pathname });
        }
        response.writeHead(answer.status, { "Content-Type": "application/json", "Cache-Control": "no-store" });
        response.end(sent);
      })().catch(() => {
        if (!response.headersSent) response.writeHead(502);
        response.end();
      });
    });
  });
  server.listen(0, "127.0.0.1", () => {
    const where = /** @type {import("node:net").AddressInfo} */ (server.address());
    port.postMessage({ port: where.port });
  });
}

if (!isMainThread && parentPort) {
  /** @type {unknown} */
  const data = workerData;
  const given = /** @type {{ upstream: string, hostility: Hostility }} */ (data);
  serve(given.upstream, given.hostility, parentPort);
}

/**
 * The hostile server in a worker thread, in front of `upstream` (the demo server).
 * @param {string} upstream
 * @param {Hostility} hostility
 */
export async function startHostileServer(upstream, hostility) {
  const worker = new Worker(new URL(import.meta.url), { workerData: { upstream, hostility } });
  /** @type {string[]} */
  const changed = [];
  /** @type {number} */
  const port = await new Promise((resolve, reject) => {
    worker.once("error", reject);
    worker.on("message", (/** @type {{ port?: number, changed?: string }} */ message) => {
      if (message.port !== undefined) resolve(message.port);
      if (message.changed !== undefined) changed.push(message.changed);
    });
  });
  return {
    origin: `http://127.0.0.1:${port}`,
    /** The paths answered with a change so far. */
    changed,
    stop: async () => {
      await worker.terminate();
    },
  };
}

/**
 * Sends the page's server requests (`{page origin}/v1/**`) on to the hostile server.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} pageOrigin
 * @param {string} hostile
 */
export async function routeToHostile(context, pageOrigin, hostile) {
  await context.route(`${pageOrigin}/v1/**`, (route) => {
    const address = new URL(route.request().url());
    return route.continue({ url: `${hostile}${address.pathname}${address.search}` });
  });
}
