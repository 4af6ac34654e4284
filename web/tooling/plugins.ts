import { readFileSync } from "node:fs";
import { mkdir, writeFile } from "node:fs/promises";
import { dirname, join } from "node:path";
import type { Plugin } from "vite";
import { routePaths, shellFileOf } from "../routePaths.ts";

// The pre-paint theme script goes inline right after the title, ahead of the
// style sheet and the module script, so it runs before anything is drawn. It is
// the shell's only inline script; the shell allows it by hash.
export function inlineThemeScript(file: string): Plugin {
  return {
    name: "arkvel:inline-theme-script",
    transformIndexHtml: {
      order: "pre",
      handler(html) {
        if (!html.includes("</title>")) throw new Error("the page shell template has no <title>");
        const script = readFileSync(file, "utf8").trim();
        return html.replace("</title>", () => `</title>\n    <script>${script}</script>`);
      },
    },
  };
}

// The shell serves a route from route + ".html" (and unknown paths from
// "index.html"), so every route gets a copy of the built shell. Asset addresses
// are absolute, so the copies stay valid at any depth.
export function routeShells(): Plugin {
  let outDir = "";
  return {
    name: "arkvel:route-shells",
    apply: "build",
    configResolved(config) {
      outDir = config.build.outDir;
    },
    async writeBundle(_options, bundle) {
      const index = bundle["index.html"];
      if (!index || index.type !== "asset") {
        throw new Error("the build produced no index.html to copy into the route shells");
      }
      const files = [...routePaths.map(shellFileOf), "404.html"].filter((f) => f !== "index.html");
      for (const file of files) {
        const target = join(outDir, file);
        await mkdir(dirname(target), { recursive: true });
        await writeFile(target, index.source);
      }
    },
  };
}
