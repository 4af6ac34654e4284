// @ts-check
// Serves the built interface on loopback the way the shell's custom scheme
// does: a path is looked up as itself, then with ".html", then as a folder's
// index.html, and anything unknown gets index.html. Pages carry the shell's
// script policy with the hashes of their inline scripts, so an inline script
// or a request the shell would refuse fails here too.
import { createHash } from "node:crypto";
import { readFile, stat } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize, sep } from "node:path";

/** @type {Record<string, string>} */
const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".txt": "text/plain; charset=utf-8",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".ico": "image/x-icon",
  ".woff2": "font/woff2",
};

// The shell's policy, with each page's inline-script hashes added to script-src.
/** @type {[string, string][]} */
const policy = [
  ["default-src", "'self'"],
  ["img-src", "'self' data: blob:"],
  ["media-src", "'self'"],
  ["connect-src", "'self'"],
  ["style-src", "'self' 'unsafe-inline'"],
  ["style-src-attr", "'unsafe-inline'"],
  ["style-src-elem", "'self' 'unsafe-inline'"],
  ["font-src", "'self' data:"],
  ["script-src", "'self' 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval'"],
  ["worker-src", "'self' blob:"],
  ["frame-src", "'self'"],
];

/** @param {string} html */
function policyFor(html) {
  const hashes = [...html.matchAll(/<script\b(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map(
    (m) =>
      `'sha256-${createHash("sha256")
        .update(m[1] ?? "")
        .digest("base64")}'`,
  );
  return policy
    .map(([name, sources]) =>
      name === "script-src" && hashes.length > 0 ? `${name} ${sources} ${hashes.join(" ")}` : `${name} ${sources}`,
    )
    .join("; ");
}

/**
 * The file the shell would serve for an address path, or null.
 * @param {string} root
 * @param {string} rawPath
 */
async function lookup(root, rawPath) {
  let path = rawPath.endsWith("/") ? rawPath.slice(0, -1) : rawPath;
  path = decodeURIComponent(path).replace(/^\/+/, "");
  if (path === "") path = "index.html";
  for (const candidate of [path, `${path}.html`, `${path}/index.html`, "index.html"]) {
    const file = normalize(join(root, candidate));
    if (!file.startsWith(root + sep)) continue;
    try {
      if ((await stat(file)).isFile()) return file;
    } catch {
      // Not there: the next candidate.
    }
  }
  return null;
}

/**
 * @param {string} root the built files
 * @returns {Promise<{ origin: string, close: () => Promise<void> }>}
 */
export async function serveBuilt(root) {
  /** @param {import("node:http").IncomingMessage} request @param {import("node:http").ServerResponse} response */
  const answer = async (request, response) => {
    try {
      const file = await lookup(root, new URL(request.url ?? "/", "http://localhost").pathname);
      if (!file) {
        response.writeHead(500, { "content-type": "text/plain; charset=utf-8" }).end("no file");
        return;
      }
      const type = contentTypes[extname(file)] ?? "application/octet-stream";
      const body = await readFile(file);
      /** @type {Record<string, string>} */
      const headers = { "content-type": type, "cache-control": "no-store" };
      if (type.startsWith("text/html")) headers["content-security-policy"] = policyFor(body.toString("utf8"));
      response.writeHead(200, headers).end(body);
    } catch {
      response.writeHead(500).end();
    }
  };
  // The answer settles on its own: every failure becomes a 500.
  const server = createServer((request, response) => void answer(request, response));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("the page server has no port");
  return {
    origin: `http://127.0.0.1:${address.port}`,
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve(undefined));
      }),
  };
}
