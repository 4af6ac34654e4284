import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import { inlineThemeScript, routeShells } from "./tooling/plugins.ts";

const here = fileURLToPath(new URL(".", import.meta.url));

// Components are compiled against our own JSX runtime, React's with drawn texts bounded.
const jsxSource = "@tesmara/jsx";

// Test workers: the cores this process may use (taskset counts), less one for the rest of the
// machine; more workers than cores only fight over them and time out starting.
const testWorkers = Math.max(1, Math.min(availableParallelism() - 1, 6));

export default defineConfig({
  root: here,
  base: "/",
  resolve: { alias: [{ find: /^@tesmara\/jsx\/(.*)$/, replacement: resolve(here, "lib/jsx/$1.ts") }] },
  plugins: [react({ jsxImportSource: jsxSource }), tailwindcss(), inlineThemeScript(resolve(here, "theme-script.js")), routeShells()],
  build: {
    outDir: resolve(here, process.env.ARKVEL_WEB_OUT || "dist"),
    emptyOutDir: true,
    sourcemap: false,
    // One style sheet for every page.
    cssCodeSplit: false,
    rolldownOptions: {
      // A feature's parts have no effect on being loaded: what nobody imports through its index
      // stays out of the bundle, so the frame's use of one provider does not bring in the whole
      // feature.
      treeshake: { moduleSideEffects: [{ test: /[\\/]web[\\/]features[\\/]/, sideEffects: false }] },
      output: {
        // Chunks shared by several pages are named after all of them; a short name will do.
        chunkFileNames: (chunk) => `assets/${chunk.name.startsWith("shared~") ? "shared" : "[name]"}-[hash].js`,
        // What the first frame needs comes in a few parts of similar size, fetched side by
        // side: the engine takes a scheme answer in small pieces, so one large script arrives
        // slower than several smaller ones. Pages and what only they use load on demand.
        codeSplitting: {
          groups: [
            { name: "react", test: /node_modules[\\/](react|react-dom|scheduler)[\\/]/, tags: ["$initial"], priority: 4 },
            { name: "router", test: /node_modules[\\/]react-router[\\/]/, tags: ["$initial"], priority: 4 },
            {
              name: "tools",
              test: /node_modules[\\/](@tanstack|tailwind-merge|tailwind-variants|lucide-react)[\\/]/,
              tags: ["$initial"],
              priority: 4,
            },
            { name: "controls", test: /node_modules[\\/]/, tags: ["$initial"], priority: 3 },
            { name: "frame", test: /[\\/]web[\\/](frame|lib)[\\/]/, tags: ["$initial"], priority: 2 },
            // What several pages share, in one chunk: split per set of pages, the chunks came to
            // import each other in a circle and a package could run before the parts it calls.
            { name: "shared", minShareCount: 2, priority: 1 },
          ],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./test-setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    maxWorkers: testWorkers,
    // Tests wait on conditions, never on the clock; these limits only end a test that hangs,
    // sized for one loaded core.
    testTimeout: 120_000,
    hookTimeout: 120_000,
  },
});
