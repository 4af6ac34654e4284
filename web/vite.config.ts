import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { availableParallelism } from "node:os";
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import { inlineThemeScript, routeShells } from "./tooling/plugins.ts";

const here = fileURLToPath(new URL(".", import.meta.url));

// Test workers: the cores this process may use (taskset counts), less one for the rest of the
// machine; more workers than cores only fight over them and time out starting.
const testWorkers = Math.max(1, Math.min(availableParallelism() - 1, 6));

export default defineConfig({
  root: here,
  base: "/",
  plugins: [react(), tailwindcss(), inlineThemeScript(resolve(here, "theme-script.js")), routeShells()],
  build: {
    outDir: resolve(here, process.env.ARKVEL_WEB_OUT || "dist"),
    emptyOutDir: true,
    sourcemap: false,
    // One style sheet for every page.
    cssCodeSplit: false,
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
