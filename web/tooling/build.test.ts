// @vitest-environment node
import { mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { routePaths, shellFileOf } from "../routePaths.ts";

const web = fileURLToPath(new URL("..", import.meta.url));
const themeScript = (await readFile(join(web, "theme-script.js"), "utf8")).trim();
let out = "";

// The canvas token of a theme block of theme.css, as #rrggbb.
function canvasOf(css: string, block: string): string {
  const start = css.indexOf(`${block} {`);
  const match = /--bg-canvas:\s*([\d.]+)\s+([\d.]+)%\s+([\d.]+)%;/.exec(css.slice(start, css.indexOf("\n}", start)));
  if (start < 0 || !match) throw new Error(`no --bg-canvas in ${block}`);
  const [h, s, l] = [Number(match[1]), Number(match[2]) / 100, Number(match[3]) / 100];
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + h / 30) % 12;
    const value = l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return Math.round(value * 255)
      .toString(16)
      .padStart(2, "0");
  };
  return `#${channel(0)}${channel(8)}${channel(4)}`;
}

async function filesUnder(dir: string): Promise<string[]> {
  const entries = await readdir(dir, { recursive: true, withFileTypes: true });
  return entries.filter((e) => e.isFile()).map((e) => relative(dir, join(e.parentPath, e.name)));
}

beforeAll(async () => {
  out = await mkdtemp(join(tmpdir(), "arkvel-web-"));
  await build({ configFile: join(web, "vite.config.ts"), logLevel: "silent", build: { outDir: out } });
}, 120_000);

afterAll(async () => {
  if (out) await rm(out, { recursive: true, force: true });
});

describe("the built interface", () => {
  it("has one shell per route plus 404.html, one style sheet and no source maps", async () => {
    const files = await filesUnder(out);
    const shells = files.filter((f) => f.endsWith(".html")).sort();
    expect(shells).toEqual([...routePaths.map(shellFileOf), "404.html"].sort());
    expect(files.filter((f) => f.endsWith(".css"))).toHaveLength(1);
    expect(files.filter((f) => f.endsWith(".map"))).toEqual([]);
  });

  it("gives every shell the theme script as its only inline script and absolute asset addresses", async () => {
    for (const shell of [...routePaths.map(shellFileOf), "404.html"]) {
      const html = await readFile(join(out, shell), "utf8");
      expect(html).toContain('<html lang="ru"');
      expect(html).toContain("<title>Tesmara</title>");
      const scripts = [...html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)];
      const inline = scripts.filter((m) => !/\bsrc=/.test(m[1] ?? ""));
      expect(inline.map((m) => m[2])).toEqual([themeScript]);
      // The theme script comes before the style sheet and the module script.
      expect(html.indexOf(themeScript)).toBeLessThan(html.indexOf("<link"));
      const addresses = [...html.matchAll(/\b(?:src|href)="([^"]*)"/g)].map((m) => m[1]);
      expect(addresses.length).toBeGreaterThanOrEqual(2);
      for (const address of addresses) expect(address).toMatch(/^\/assets\//);
      expect(html).not.toMatch(/\son[a-z]+=/i);
    }
  });

  it("names the dark canvas as the theme colour in every shell from the first byte, and the script knows both canvases", async () => {
    const css = await readFile(join(web, "frame", "theme.css"), "utf8");
    const [dark, light] = [canvasOf(css, ".dark"), canvasOf(css, ":root,\n.light")];
    for (const shell of [...routePaths.map(shellFileOf), "404.html"]) {
      const html = await readFile(join(out, shell), "utf8");
      const meta = /<meta name="theme-color" content="([^"]*)"/.exec(html);
      expect(meta?.[1], shell).toBe(dark);
      // Ahead of the theme script, which points it at the stored theme's colour.
      expect(html.indexOf("theme-color")).toBeLessThan(html.indexOf(themeScript));
    }
    expect(themeScript).toContain(`theme === "light" ? "${light}" : "${dark}"`);
  });

  it("loads a first script of the frame alone, without pages, dialogs or the demo", async () => {
    const pages = (await filesUnder(join(web, "pages")))
      .filter((f) => /Page\.tsx$/.test(f))
      .map((f) => f.slice(f.lastIndexOf("/") + 1, -".tsx".length));
    const deferred = [...pages, "CommandCenter", "CommandPalette", "LaunchDialog", "GivePackDialog", "CompanyDrawer", "pageFixture"];
    const chunkNames = (await filesUnder(join(out, "assets"))).map((f) => f.replace(/-[\w-]+\.js$/, ""));
    for (const name of deferred) expect(chunkNames, name).toContain(name);
    for (const shell of [...routePaths.map(shellFileOf), "404.html"]) {
      const html = await readFile(join(out, shell), "utf8");
      const scripts = [...html.matchAll(/(?:src|href)="\/(assets\/[^"]+\.js)"/g)].map((m) => m[1] ?? "");
      expect(scripts.length, shell).toBeGreaterThan(0);
      expect(
        scripts.filter((file) => deferred.some((name) => file.startsWith(`assets/${name}-`))),
        shell,
      ).toEqual([]);
    }
  });

  it("has no scripts that import each other in a circle, which would let a part run before the parts it calls", async () => {
    const scripts = (await filesUnder(join(out, "assets"))).filter((f) => f.endsWith(".js"));
    const imports = new Map<string, string[]>();
    for (const file of scripts) {
      const code = await readFile(join(out, "assets", file), "utf8");
      imports.set(
        file,
        [...code.matchAll(/(?:from|import)\s*"\.\/([^"]+\.js)"/g)].map((m) => m[1] ?? ""),
      );
    }
    // Depth-first with the files on the current path: an import of one of them closes a circle.
    const circles: string[] = [];
    const done = new Set<string>();
    const walk = (file: string, path: string[]) => {
      for (const next of imports.get(file) ?? []) {
        if (path.includes(next)) circles.push([...path.slice(path.indexOf(next)), next].join(" → "));
        else if (!done.has(next)) walk(next, [...path, next]);
      }
      done.add(file);
    };
    for (const file of scripts) if (!done.has(file)) walk(file, [file]);
    expect(circles).toEqual([]);
  });
});
