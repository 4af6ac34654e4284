// @ts-check
// The demo server on a loopback port, and a page whose every server request goes to it
// through a route that a test can break and heal while the page stays open: a failure
// status, an HTML page, a cut body, a changed answer, or one that never comes.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { key } from "./session.mjs";

const web = fileURLToPath(new URL("..", import.meta.url));

export const emptyBody = Symbol("an empty body");

/**
 * The demo server on a free loopback port.
 * @returns {Promise<{ origin: string, stop: () => Promise<void> }>}
 */
export async function startDemoServer() {
  const child = spawn("npm", ["run", "--silent", "demo-server", "--", "--port", "0"], {
    cwd: web,
    detached: true,
    stdio: ["ignore", "pipe", "inherit"],
  });
  /** @type {Promise<number | null>} */
  const exited = new Promise((resolve) => child.once("exit", (code) => resolve(code)));
  /** @type {number} */
  const port = await new Promise((resolve, reject) => {
    const lines = createInterface({ input: /** @type {import("node:stream").Readable} */ (child.stdout) });
    lines.on("line", (line) => {
      const match = /^port (\d+)$/.exec(line);
      if (match) resolve(Number(match[1]));
    });
    void exited.then((code) => reject(new Error(`the demo server ended with ${String(code)} before it listened`)));
  });
  return {
    origin: `http://127.0.0.1:${port}`,
    stop: async () => {
      if (child.exitCode === null && child.pid !== undefined) process.kill(-child.pid, "SIGTERM");
      await exited;
    },
  };
}

/**
 * One answer of the demo server, read directly.
 * @param {string} origin
 * @param {string} path
 * @returns {Promise<unknown>}
 */
export async function demoGet(origin, path) {
  const response = await fetch(`${origin}/v1${path}`, { headers: { Authorization: `Bearer ${key}` } });
  assert.equal(response.status, 200, path);
  /** @type {unknown} */
  const answer = await response.json();
  return answer;
}

/**
 * Answers a broken server gives.
 * @type {Record<string, { status: number, contentType: string, body: string }>}
 */
export const failures = {
  503: { status: 503, contentType: "application/json", body: JSON.stringify({ detail: "Service Unavailable" }) },
  500: { status: 500, contentType: "application/json", body: JSON.stringify({ detail: "Internal Server Error" }) },
  404: { status: 404, contentType: "application/json", body: JSON.stringify({ detail: "Not Found" }) },
  html: { status: 200, contentType: "text/html", body: "<!doctype html><html><body><h1>502 Bad Gateway</h1></body></html>" },
  cut: { status: 200, contentType: "application/json", body: '{"items": [{"id": 1, "na' },
  "empty object": { status: 200, contentType: "application/json", body: "{}" },
};

/**
 * What the route does with one request: pass it on (null), answer one of `failures` by name,
 * change the demo's answer (a function of its parsed body; `emptyBody` for an empty one),
 * or "hang" (never answer).
 * @typedef {null | keyof typeof failures | "hang" | ((body: unknown) => unknown)} Fault
 * @typedef {(path: string, method: string) => Fault} Decide
 */

/**
 * Sends the page's server requests (`{page origin}/v1/**`) to the demo server, through
 * `decide`, which is asked afresh for every request: a test breaks and heals the server by
 * changing what it answers. Open the page with `apiQuery(origin)` in its address.
 * Returns the paths answered with a fault, and a stop that drops the answers still on the way.
 * @param {import("playwright-core").BrowserContext} context
 * @param {string} pageOrigin
 * @param {string} upstream
 * @param {Decide} decide
 */
export async function routeDemo(context, pageOrigin, upstream, decide) {
  /** @type {string[]} */
  const faulted = [];
  await context.route(`${pageOrigin}/v1/**`, async (route) => {
    const request = route.request();
    const address = new URL(request.url());
    const path = address.pathname.replace(/^\/v1/, "");
    const fault = decide(path, request.method());
    if (fault === "hang") {
      faulted.push(path);
      /** @type {Promise<void>} */
      const never = new Promise(() => {});
      return never;
    }
    if (typeof fault === "string") {
      faulted.push(path);
      return route.fulfill(failures[fault]);
    }
    const response = await route.fetch({
      url: `${upstream}${address.pathname}${address.search}`,
      headers: { ...request.headers(), authorization: `Bearer ${key}` },
    });
    if (!fault || response.status() !== 200) return route.fulfill({ response });
    const body = fault(/** @type {unknown} */ (await response.json()));
    faulted.push(path);
    return route.fulfill({
      status: 200,
      contentType: "application/json",
      body: body === emptyBody ? "" : JSON.stringify(body),
    });
  });
  return {
    faulted,
    stop: () => context.unrouteAll({ behavior: "ignoreErrors" }),
  };
}

/**
 * The address query that points a page at the routed server instead of the demo in the page.
 * @param {string} pageOrigin
 */
export const apiQuery = (pageOrigin) => `fixture=off&api=${encodeURIComponent(pageOrigin)}`;
