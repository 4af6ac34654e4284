// @ts-check
// The page-test harness: builds the interface once into a temporary folder,
// serves it on loopback with the shell's lookup, and opens each test's page in
// a fresh browser context of Debian's Chromium (own storage, Moscow time,
// Russian locale), optionally with the fake shell bridge.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { build } from "vite";
import { addFakeShell } from "./fakeBridge.mjs";
import { serveBuilt } from "./server.mjs";

const web = fileURLToPath(new URL("..", import.meta.url));

const chromiumFlags = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--font-render-hinting=none",
];

export const viewport = { width: 1440, height: 900 };

/** @type {{ work: string, server: { origin: string, close: () => Promise<void> }, browser: import("playwright-core").Browser } | null} */
let running = null;

export async function setUp() {
  const work = await mkdtemp(join(tmpdir(), "arkvel-e2e-"));
  /** @type {{ origin: string, close: () => Promise<void> } | null} */
  let server = null;
  try {
    const dist = join(work, "dist");
    await build({ configFile: join(web, "vite.config.ts"), logLevel: "error", build: { outDir: dist } });
    server = await serveBuilt(dist);
    const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", headless: true, args: chromiumFlags });
    running = { work, server, browser };
  } catch (failure) {
    await server?.close();
    await rm(work, { recursive: true, force: true });
    throw failure;
  }
}

export async function tearDown() {
  if (!running) return;
  const { work, server, browser } = running;
  running = null;
  await browser.close();
  await server.close();
  await rm(work, { recursive: true, force: true });
}

/**
 * @typedef {object} PageOptions
 * @property {import("./fakeBridge.mjs").Answers} [shell] run inside the fake shell with these answers
 * @property {Record<string, string>} [storage] local storage set before the first page script
 * @property {Record<string, string>} [session] session storage likewise
 * @property {boolean} [allowConsoleErrors]
 * @property {string} [timezoneId] the browser's time zone instead of Moscow time
 *
 * @typedef {object} OpenPage
 * @property {import("playwright-core").Page} page
 * @property {import("playwright-core").BrowserContext} context
 * @property {string[]} errors console errors and page errors so far
 * @property {(path: string) => string} url the address of a path on the page server
 */

/**
 * Opens `path` in a fresh context, runs `body`, and fails on any console error.
 * @param {string} path
 * @param {PageOptions} options
 * @param {(open: OpenPage) => Promise<void>} body
 */
export async function withPage(path, options, body) {
  assert.ok(running, "the harness is not set up");
  const { server, browser } = running;
  const context = await browser.newContext({
    viewport,
    deviceScaleFactor: 1,
    locale: "ru-RU",
    timezoneId: options.timezoneId ?? "Europe/Moscow",
    // A light system preference: the interface must not follow it.
    colorScheme: "light",
    reducedMotion: "reduce",
  });
  context.setDefaultTimeout(20_000);
  try {
    if (options.shell) await addFakeShell(context, options.shell);
    if (options.storage || options.session) {
      await context.addInitScript(
        ({ local, session }) => {
          // Only once per tab, so a reload sees what the page itself stored.
          if (sessionStorage.getItem("e2e.seeded")) return;
          sessionStorage.setItem("e2e.seeded", "1");
          for (const [key, value] of Object.entries(local)) localStorage.setItem(key, value);
          for (const [key, value] of Object.entries(session)) sessionStorage.setItem(key, value);
        },
        { local: options.storage ?? {}, session: options.session ?? {} },
      );
    }
    const page = await context.newPage();
    /** @type {string[]} */
    const errors = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(server.origin + path);
    await body({ page, context, errors, url: (p) => server.origin + p });
    if (!options.allowConsoleErrors) assert.deepEqual(errors, [], "console errors on the page");
  } finally {
    await context.close();
  }
}

/**
 * Waits until `read` answers what `expected` says, and fails with the last answer.
 * @template T
 * @param {() => T | Promise<T>} read
 * @param {T} expected
 * @param {string} what
 */
export async function eventually(read, expected, what, timeoutMs = 15_000) {
  const until = Date.now() + timeoutMs;
  let last;
  for (;;) {
    last = await read();
    try {
      assert.deepEqual(last, expected);
      return;
    } catch {
      if (Date.now() > until) assert.deepEqual(last, expected, what);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

/**
 * The commands the fake shell has received, in order.
 * @param {import("playwright-core").Page} page
 * @returns {Promise<{ cmd: string, args: Record<string, unknown> }[]>}
 */
export const shellCalls = (page) => page.evaluate(() => window.__fakeShell.calls.slice());
