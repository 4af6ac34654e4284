// @ts-check
// Lint for the interface (web/) and the scripts that serve and embed it (tools/, which reaches
// this file through tools/eslint.config.js). Every TypeScript and JavaScript file is linted with
// type information; the import-boundary rules at the end are the layering of web/.
import js from "@eslint/js";
import boundaries from "eslint-plugin-boundaries";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig, globalIgnores } from "eslint/config";
import globals from "globals";
import { resolve } from "node:path";
import tseslint from "typescript-eslint";

const web = import.meta.dirname;
const tools = resolve(web, "../tools");

const testFiles = ["**/*.test.{ts,tsx,mjs}", "**/__tests__/**"];

// The layering of web/. Patterns are folders from web/ (partialMatch off), the first match wins.
const elements = [
  { type: "kit", pattern: "frame/kit", partialMatch: false },
  // Helpers shared by the frame's tests (fakes of the bridge and the query client).
  { type: "test-support", pattern: "frame/__tests__", partialMatch: false },
  // The frame's own parts (auth, commandCenter, update): they may use each other, as the frame
  // puts them together.
  { type: "frame-area", pattern: "frame/*", capture: ["area"], partialMatch: false },
  { type: "frame", pattern: "frame", partialMatch: false },
  { type: "feature", pattern: "features/*", capture: ["feature"], partialMatch: false },
  { type: "page", pattern: "pages/*", capture: ["page"], partialMatch: false },
  { type: "lib", pattern: "lib", partialMatch: false },
  { type: "demo", pattern: "demo", partialMatch: false },
  { type: "e2e", pattern: "e2e", partialMatch: false },
  { type: "tooling", pattern: "tooling", partialMatch: false },
];

// A dependency policy: files of element `type` may import elements of `types`, features only
// through their index (a feature's other files are its own) and, with `app`, the top files.
function may(/** @type {string} */ type, /** @type {string[]} */ types, { features = false, app = false } = {}) {
  const to = /** @type {object[]} */ ([{ element: { types } }]);
  if (features) to.push({ element: { type: "feature", fileInternalPath: "index.{ts,tsx}" } });
  if (app) to.push({ file: { categories: "app" } });
  return { from: { element: { type } }, allow: { to } };
}
const shell = ["lib", "kit", "frame", "frame-area"];

// The boundary rules for a tree laid out as web/ is, rooted at `root` (the layering test lints
// a small tree of its own with them).
/** @returns {import("eslint").Linter.Config} */
export const layering = (/** @type {string} */ root) => ({
  plugins: { boundaries },
  settings: {
    "import/resolver": { node: { extensions: [".ts", ".tsx", ".mjs", ".js"] } },
    "boundaries/root-path": root,
    "boundaries/elements": elements,
    "boundaries/files": [
      { category: "test", pattern: testFiles },
      // The files at the top of web/: main.tsx, routes.tsx, routePaths.ts, test-setup.ts,
      // vite.config.ts, theme-script.js.
      { category: "app", pattern: "*.{ts,tsx,js}" },
    ],
    "boundaries/dependency-nodes": ["import", "export", "dynamic-import"],
  },
  rules: {
    "boundaries/no-unknown-files": "error",
    "boundaries/dependencies": [
      "error",
      {
        default: "disallow",
        message: "{{ from.element.type }} ({{ from.element.path }}) may not import {{ to.element.type }} ({{ to.element.path }})",
        policies: [
          // lib/ is what every feature uses: it imports nothing of the interface above it.
          may("lib", ["lib"]),
          // The kit is the only source of look: itself and lib/.
          may("kit", ["kit", "lib"]),
          may("feature", ["lib", "kit"], { features: true }),
          may("frame", shell, { features: true }),
          may("frame-area", shell, { features: true }),
          // A page composes; it never imports another page (its own files are internal).
          may("page", shell, { features: true }),
          may("demo", ["lib"]),
          may("tooling", ["lib"], { app: true }),
          may("e2e", ["kit", "frame-area", "lib"], { app: true }),
          may("test-support", shell, { features: true, app: true }),
          // The top files put the interface together: the frame, the pages, the demo (loaded only
          // for a fixture scenario) and the build's own plugins.
          {
            from: { file: { categories: "app" } },
            allow: { to: [{ element: { types: [...shell, "feature", "page", "demo", "tooling"] } }, { file: { categories: "app" } }] },
          },
          // Tests may also use the shared test helpers and the demo world, and a test that checks
          // every endpoint against the demo (in lib/ or demo/) reaches the features' endpoints
          // through their index.
          {
            from: { file: { categories: "test" } },
            allow: {
              to: [{ element: { types: ["test-support", "demo"] } }, { element: { type: "feature", fileInternalPath: "index.{ts,tsx}" } }],
            },
          },
        ],
      },
    ],
  },
});

export default defineConfig(
  globalIgnores(["**/dist/", "e2e/gallery/baselines/", "node_modules/"]),
  {
    files: ["**/*.{ts,tsx,js,mjs}"],
    extends: [js.configs.recommended, tseslint.configs.strictTypeChecked, reactHooks.configs.flat.recommended],
    languageOptions: {
      parserOptions: {
        // Each file is typed by the nearest tsconfig.json: web/, e2e/, tools/demo-server/,
        // tools/embed/. The pre-paint theme script belongs to none.
        projectService: { allowDefaultProject: ["theme-script.js"] },
        tsconfigRootDir: web,
      },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    rules: {
      "react-hooks/exhaustive-deps": "error",
      // It only says that the React Compiler would leave a component alone (TanStack Virtual's
      // hook); the interface is not built with the compiler, so there is nothing to act on.
      "react-hooks/incompatible-library": "off",
      // Arrow shorthands that return a void call (`onClick={() => setOpen(true)}`,
      // `setTimeout(() => setShown(null), ms)`, an effect's `return () => clearTimeout(t)`) are how
      // callbacks are written here; nobody reads a value from them. A void value returned from a
      // block body or used as a value is still reported.
      // document.execCommand("copy") is the copy of last resort in a web view whose clipboard
      // interface is missing or refuses; nothing replaces it there.
      "@typescript-eslint/no-deprecated": ["error", { allow: [{ from: "lib", name: "execCommand" }] }],
      "@typescript-eslint/no-confusing-void-expression": ["error", { ignoreArrowShorthand: true }],
      // Numbers in templates are ids, URLs, keys and CSS lengths. Text a person reads goes
      // through lib/format.ts, which the rule cannot tell apart. Everything else stays as strict
      // as the preset has it (naming an option resets the others to the rule's lax defaults).
      "@typescript-eslint/restrict-template-expressions": [
        "error",
        { allowNumber: true, allowAny: false, allowBoolean: false, allowNever: false, allowNullish: false, allowRegExp: false },
      ],
      // A leading underscore marks what is unused on purpose: a parameter a signature demands,
      // a field dropped by destructuring it beside a rest (`{ handle: _handle, ...rest }`).
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", ignoreRestSiblings: true }],
      // node:test's test() and describe() return a promise the runner itself awaits.
      "@typescript-eslint/no-floating-promises": [
        "error",
        {
          allowForKnownSafeCalls: [{ from: "package", package: "node:test", name: ["it", "test", "describe", "suite", "before", "after"] }],
        },
      ],
    },
  },
  {
    // A workbook refused inside the shell rejects with the plain sentence its callers show
    // unchanged: the callers and their tests take that text as the failure itself.
    basePath: web,
    files: ["lib/apiEndpoints.ts"],
    rules: { "@typescript-eslint/only-throw-error": "off" },
  },
  {
    // The interface runs in the browser (the shell's web view).
    basePath: web,
    files: ["**/*.{ts,tsx}", "theme-script.js"],
    languageOptions: { globals: globals.browser },
  },
  {
    // The build's own files and this one belong to tsconfig.node.json, which the project
    // service does not look for by name.
    basePath: web,
    files: ["vite.config.ts", "eslint.config.js", "tooling/**/*.ts"],
    languageOptions: {
      globals: globals.node,
      parserOptions: { projectService: false, project: "./tsconfig.node.json", tsconfigRootDir: web },
    },
  },
  {
    // Page tests and benchmarks: Node scripts that also hand functions to the page (evaluate).
    basePath: web,
    files: ["e2e/**/*.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // Tests. Fakes of the shell's bridge reject and throw its error text, a string, as the shell
    // does. A fake of an async API is an async function that need not await anything, and
    // `act(async () => …)` without an await inside is how React is told to let pending
    // promises settle before the test reads the page.
    basePath: web,
    files: testFiles,
    rules: {
      "@typescript-eslint/prefer-promise-reject-errors": "off",
      "@typescript-eslint/only-throw-error": "off",
      "@typescript-eslint/require-await": "off",
    },
  },
  {
    // These find control characters on purpose: to refuse them in a file name, to drop the ones
    // XML cannot hold from a workbook's text.
    basePath: web,
    files: ["lib/apiEndpoints.ts", "lib/xlsxWriter.ts"],
    rules: { "no-control-regex": "off" },
  },
  {
    // The shell's bridge rejects a failed command with the error's text, not an Error; the fake
    // shell does as the shell does.
    basePath: web,
    files: ["e2e/fakeBridge.mjs"],
    rules: { "@typescript-eslint/prefer-promise-reject-errors": "off" },
  },
  { basePath: web, files: ["**/*.{ts,tsx,js,mjs}"], ...layering(web) },
  {
    // The demo server and the embedding scripts run under Node.
    basePath: tools,
    files: ["**/*.{ts,js,mjs}"],
    languageOptions: { globals: globals.node },
  },
  {
    // The policy check also hands functions to the page it loads.
    basePath: tools,
    files: ["embed/csp-check.mjs"],
    languageOptions: { globals: globals.browser },
  },
  {
    basePath: tools,
    files: ["eslint.config.js"],
    languageOptions: { parserOptions: { projectService: false, project: "./tsconfig.node.json", tsconfigRootDir: web } },
  },
);
