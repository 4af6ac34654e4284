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
});
