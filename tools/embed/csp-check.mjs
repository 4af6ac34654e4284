#!/usr/bin/env node
// @ts-check
// Loads every page shell of the embedded interface in Chromium, served by the
// program's own serving function behind a loopback port, and fails on any
// security-policy violation, console error or page error, or when a page does
// not render (title "Tesmara", children in #root).
// Usage: node csp-check.mjs <arkvel_serve_loopback> <interface build folder>

import { spawn } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, relative, sep } from 'node:path';
import { createInterface } from 'node:readline';

const TITLE = 'Tesmara';
const ROOT = '#root';
const CHROMIUM = '/usr/bin/chromium';
const FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** @param {string} message @returns {never} */
function fail(message) {
  process.stderr.write(`csp-check: ${message}\n`);
  process.exit(1);
}

// "/" for index.html, "/registry" for registry.html, ...; and "/404".
/** @param {string} dist */
function routes(dist) {
  const found = new Set(['/404']);
  /** @param {string} dir */
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (entry.name.endsWith('.html')) {
        const route = `/${relative(dist, path).split(sep).join('/').slice(0, -'.html'.length)}`;
        if (route === '/index') found.add('/');
        else if (route !== '/404') found.add(route);
      }
    }
  };
  walk(dist);
  return [...found].sort();
}

// Starts the loopback server and waits for its "port N" line.
/** @param {string} executable */
function startServer(executable) {
  const server = spawn(executable, [], { stdio: ['ignore', 'pipe', 'inherit'] });
  /** @type {Promise<number>} */
  const port = new Promise((resolvePort, reject) => {
    const timer = setTimeout(() => reject(new Error('the server did not report its port within 10 s')), 10_000);
    server.once('error', reject);
    server.once('exit', (code) =>
      reject(new Error(`the server exited ${code === null ? 'on a signal' : `with status ${code}`}`)),
    );
    createInterface({ input: server.stdout }).once('line', (line) => {
      clearTimeout(timer);
      const match = /^port (\d+)$/.exec(line);
      if (match) resolvePort(Number(match[1]));
      else reject(new Error(`unexpected first line from the server: ${line}`));
    });
  });
  return { server, port };
}

// Records violations from the first moment of every document, before any page script.
function watchViolations() {
  /** @type {string[]} */
  const seen = [];
  window.__cspViolations = seen;
  document.addEventListener(
    'securitypolicyviolation',
    (e) => {
      const where = e.sourceFile ? ` at ${e.sourceFile}:${e.lineNumber}` : '';
      const sample = e.sample ? ` (sample: ${e.sample})` : '';
      seen.push(`${e.effectiveDirective} refused ${e.blockedURI || 'inline'}${where}${sample}`);
    },
    true,
  );
}

/**
 * @param {import('playwright-core').BrowserContext} context
 * @param {string} origin
 * @param {string} route
 */
async function checkRoute(context, origin, route) {
  /** @type {string[]} */
  const problems = [];
  const page = await context.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) =>
    problems.push(`request failed: ${request.url()} (${request.failure()?.errorText ?? 'unknown'})`),
  );
  try {
    // The demo data answers inside the page: outside the shell a page may reach no server at all
    // under this policy, which is the point of it.
    const response = await page.goto(`${origin}${route}?fixture=demo`, { waitUntil: 'load', timeout: 20_000 });
    if (response?.status() !== 200) problems.push(`status ${response?.status() ?? 'none'} for the page`);
    await page
      .waitForFunction((root) => (document.querySelector(root)?.childElementCount ?? 0) > 0, ROOT, {
        timeout: 10_000,
      })
      .catch(() => problems.push(`${ROOT} got no children within 10 s`));
    await page.waitForTimeout(500); // late module scripts and their violations
    const title = await page.title();
    if (title !== TITLE) problems.push(`title is "${title}", expected "${TITLE}"`);
    const violations = await page.evaluate(() => window.__cspViolations ?? ['the violation listener never ran']);
    for (const v of violations) problems.push(`policy violation: ${v}`);
  } catch (error) {
    problems.push(`could not load: ${error instanceof Error ? error.message : String(error)}`);
  } finally {
    await page.close();
  }
  return problems;
}

async function main() {
  const [executable, dist] = process.argv.slice(2);
  if (!executable || !dist) fail('usage: csp-check.mjs <arkvel_serve_loopback> <interface build folder>');

  const require = createRequire(new URL('../../web/package.json', import.meta.url));
  /** @type {import('playwright-core').BrowserType} */
  let chromium;
  try {
    // The package lives in web/node_modules; its own types come in through the cast.
    /** @type {unknown} */
    const playwright = require('playwright-core');
    ({ chromium } = /** @type {typeof import('playwright-core')} */ (playwright));
  } catch (error) {
    fail(
      `playwright-core is not installed in web/node_modules (${error instanceof Error ? error.message : String(error)})`,
    );
  }

  const pages = routes(dist);
  const { server, port } = startServer(executable);
  const userDataDir = mkdtempSync(join(tmpdir(), 'arkvel-csp-check-'));
  /** @type {import('playwright-core').BrowserContext | undefined} */
  let context;
  /** @type {string[]} */
  const failures = [];
  try {
    const origin = `http://127.0.0.1:${await port}`;
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: CHROMIUM,
      headless: true,
      args: FLAGS,
    });
    await context.addInitScript(watchViolations);
    for (const route of pages) {
      const problems = await checkRoute(context, origin, route);
      for (const p of problems) failures.push(`${route}: ${p}`);
      process.stdout.write(`${problems.length === 0 ? 'ok  ' : 'FAIL'} ${route}\n`);
    }
  } catch (error) {
    failures.push(error instanceof Error ? error.message : String(error));
  } finally {
    await context?.close().catch(() => {});
    server.kill('SIGTERM');
    rmSync(userDataDir, { recursive: true, force: true });
  }

  if (failures.length > 0) fail(`${failures.length} problem(s):\n  ${failures.join('\n  ')}`);
  process.stdout.write(`csp-check: ${pages.length} pages load without policy violations or errors\n`);
}

await main();
