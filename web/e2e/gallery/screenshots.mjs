// @ts-check
// Screenshot test of the kit gallery: builds the gallery page into a temporary
// folder, serves it on loopback, photographs every view in both themes with
// Debian's Chromium and compares the pictures with the committed baselines.
//
//   npm run test:browser              compare
//   npm run test:browser -- --update  write new baselines
//
// Fails on a picture that differs beyond a small tolerance, on any console
// error or page error, on badge text below 4.5:1 contrast, and when the
// machine's interface font is not the one the baselines were made with.
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize, sep } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { PNG } from "pngjs";
import { build } from "vite";
import { contrastOf } from "../contrast.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const baselines = join(here, "baselines");
const update = process.argv.includes("--update");

const views = ["kit", "modal", "confirm", "drawer", "menu", "select", "tooltip", "popover", "toasts"];
const themes = ["light", "dark"];
const viewport = { width: 1280, height: 800 };

// A pixel differs when one of its channels moves by more than this; a picture
// fails when more pixels than this differ. Small enough that one control
// drawn wrong fails; large enough for stray antialiasing.
const channelSlack = 32;
const pixelsAllowed = 100;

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

/** @type {Record<string, string>} */
const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

/** @param {string} outDir */
async function buildGallery(outDir) {
  await build({
    configFile: false,
    root: here,
    base: "/",
    logLevel: "warn",
    // The kit compiles against the program's own JSX runtime, as in the program's build.
    resolve: { alias: [{ find: /^@tesmara\/jsx\/(.*)$/, replacement: join(here, "../../lib/jsx/$1.ts") }] },
    plugins: [react({ jsxImportSource: "@tesmara/jsx" }), tailwindcss()],
    build: { outDir, emptyOutDir: true, sourcemap: false, chunkSizeWarningLimit: 4096 },
  });
}

/**
 * Serves the built files; anything outside the folder or missing is a 404.
 * @param {string} root
 * @returns {Promise<{ origin: string, close: () => Promise<void> }>}
 */
async function serve(root) {
  /** @param {import("node:http").IncomingMessage} request @param {import("node:http").ServerResponse} response */
  const answer = async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url ?? "/", "http://localhost").pathname);
      const file = normalize(join(root, path === "/" ? "index.html" : path));
      if (!file.startsWith(root + sep)) throw new Error("outside");
      const body = await readFile(file);
      response.writeHead(200, {
        "content-type": contentTypes[extname(file)] ?? "application/octet-stream",
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  };
  // The answer settles on its own: every failure becomes a 404.
  const server = createServer((request, response) => void answer(request, response));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(undefined)));
  const address = server.address();
  if (!address || typeof address === "string") throw new Error("the gallery server has no port");
  return {
    origin: `http://127.0.0.1:${address.port}`,
    close: () => new Promise((resolve) => server.close(() => resolve(undefined))),
  };
}

/**
 * Counts the differing pixels and draws them red on a faded copy of the baseline.
 * @param {PNG} expected
 * @param {PNG} actual
 */
function compare(expected, actual) {
  if (expected.width !== actual.width || expected.height !== actual.height) {
    return { differing: Number.POSITIVE_INFINITY, diff: null };
  }
  const diff = new PNG({ width: expected.width, height: expected.height });
  let differing = 0;
  /** @param {PNG} png @param {number} k */
  const at = (png, k) => png.data[k] ?? 0;
  for (let i = 0; i < expected.data.length; i += 4) {
    const moved = Math.max(
      Math.abs(at(expected, i) - at(actual, i)),
      Math.abs(at(expected, i + 1) - at(actual, i + 1)),
      Math.abs(at(expected, i + 2) - at(actual, i + 2)),
      Math.abs(at(expected, i + 3) - at(actual, i + 3)),
    );
    const grey = (at(expected, i) + at(expected, i + 1) + at(expected, i + 2)) / 3;
    if (moved > channelSlack) {
      differing += 1;
      diff.data.set([255, 0, 0, 255], i);
    } else {
      diff.data.set([grey, grey, grey, 64], i);
    }
  }
  return { differing, diff };
}

async function main() {
  const started = Date.now();
  const work = await mkdtemp(join(tmpdir(), "arkvel-gallery-"));
  const outDir = join(work, "dist");
  const failures = [];
  /** @type {{ origin: string, close: () => Promise<void> } | null} */
  let server = null;
  /** @type {import("playwright-core").BrowserContext | null} */
  let context = null;
  try {
    await buildGallery(outDir);
    server = await serve(outDir);
    context = await chromium.launchPersistentContext(join(work, "profile"), {
      executablePath: "/usr/bin/chromium",
      headless: true,
      args: chromiumFlags,
      viewport,
      deviceScaleFactor: 1,
      locale: "ru-RU",
      timezoneId: "Europe/Moscow",
      reducedMotion: "no-preference",
      colorScheme: "dark",
    });
    if (update) await mkdir(baselines, { recursive: true });

    // One page for every picture: the gallery switches view and theme on a
    // change of the address's fragment, so the bundle loads once.
    const page = await context.newPage();
    /** @type {string[]} */
    let errors = [];
    page.on("console", (message) => {
      if (message.type() === "error") errors.push(message.text());
    });
    page.on("pageerror", (error) => errors.push(String(error)));
    await page.goto(`${server.origin}/#view=kit&theme=light`);
    await page.waitForSelector('html[data-gallery-ready="kit-light"]', { timeout: 20_000 });

    const sameFont = await page.evaluate(() => {
      const context2d = document.createElement("canvas").getContext("2d");
      if (!context2d) return false;
      const width = (/** @type {string} */ font) => {
        context2d.font = font;
        return context2d.measureText("Съешь же ещё этих мягких булок 0123456789").width;
      };
      return width("16px system-ui") === width('16px "DejaVu Sans"');
    });
    if (!sameFont) {
      throw new Error("the interface font here is not DejaVu Sans, which the baselines were made with (fonts-dejavu-core)");
    }

    for (const view of views) {
      for (const theme of themes) {
        const name = `${view}-${theme}`;
        await page.setViewportSize(viewport);
        await page.evaluate((hash) => {
          window.location.hash = hash;
        }, `view=${view}&theme=${theme}`);
        await page.waitForSelector(`html[data-gallery-ready="${name}"]`, { timeout: 15_000 });
        if (view === "kit") {
          const height = await page.evaluate(() => document.querySelector("[data-gallery-content]")?.getBoundingClientRect().height ?? 0);
          await page.setViewportSize({ width: viewport.width, height: Math.ceil(height) });
          await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        }
        if (view === "kit") {
          // Small badge text must stay readable: every tone and variant, both themes.
          const badges = await page.evaluate(contrastOf, "[data-slot=badge]:not([aria-disabled]), [data-slot=status-badge]");
          if (badges.length < 40) failures.push(`${name}: only ${badges.length} badges to judge`);
          for (const badge of badges.filter((b) => b.ratio < 4.5)) {
            failures.push(`${name}: badge ${badge.name}: ${badge.text} on ${badge.ground} is ${badge.ratio.toFixed(2)}:1`);
          }
        }
        const shot = await page.screenshot({ animations: "disabled", caret: "hide", scale: "css" });
        const seen = errors;
        errors = [];

        if (seen.length > 0) failures.push(`${name}: console errors:\n    ${seen.join("\n    ")}`);
        const baseline = join(baselines, `${name}.png`);
        if (update) {
          await writeFile(baseline, shot);
          continue;
        }
        let stored;
        try {
          stored = await readFile(baseline);
        } catch {
          failures.push(`${name}: no baseline at ${baseline} (run with --update)`);
          continue;
        }
        // The same picture encodes to the same bytes; only a change needs decoding.
        if (stored.equals(shot)) continue;
        const expected = PNG.sync.read(stored);
        const actual = PNG.sync.read(shot);
        const { differing, diff } = compare(expected, actual);
        if (differing > pixelsAllowed) {
          const keep = join(tmpdir(), `arkvel-gallery-${name}`);
          await writeFile(`${keep}-actual.png`, shot);
          if (diff) await writeFile(`${keep}-diff.png`, PNG.sync.write(diff));
          const size = `${actual.width}×${actual.height} against ${expected.width}×${expected.height}`;
          failures.push(
            diff
              ? `${name}: ${differing} pixels differ (at most ${pixelsAllowed}); see ${keep}-actual.png and ${keep}-diff.png`
              : `${name}: the picture is ${size}; see ${keep}-actual.png`,
          );
        }
      }
    }
  } finally {
    await context?.close();
    await server?.close();
    await rm(work, { recursive: true, force: true });
  }

  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  const count = views.length * themes.length;
  if (failures.length > 0) {
    console.error(`gallery screenshots: ${failures.length} of ${count} failed (${seconds} s)\n  ${failures.join("\n  ")}`);
    process.exitCode = 1;
  } else {
    console.log(`gallery screenshots: ${count} ${update ? "written" : "match"} (${seconds} s)`);
  }
}

await main();
