import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { resolve } from "node:path";
import { defineConfig } from "vitest/config";
import { inlineThemeScript, routeShells } from "./tooling/plugins.ts";

const here = fileURLToPath(new URL(".", import.meta.url));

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
  },
});
