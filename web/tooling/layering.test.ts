// @vitest-environment node
import { ESLint } from "eslint";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import tseslint from "typescript-eslint";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { layering } from "../eslint.config.js";

// The import-boundary rules on a small tree laid out as web/ is. Each case is one file holding
// one import; the importing files are written fresh, the imported ones hold nothing.
const targets = [
  "lib/format.ts",
  "frame/kit/Button.tsx",
  "frame/staff/StaffBits.tsx",
  "frame/MainLayout.tsx",
  "pages/staff/StaffPage.tsx",
  "pages/staff/parts.ts",
  "features/staff/index.ts",
  "features/staff/rules.ts",
  "features/places/index.ts",
  "demo/world.ts",
  "frame/__tests__/fakes.tsx",
  "routePaths.ts",
];

const cases: [file: string, source: string, allowed: boolean][] = [
  ["lib/a.ts", "../lib/format", true],
  ["lib/b.ts", "../frame/kit/Button", false],
  ["lib/c.ts", "../frame/staff/StaffBits", false],
  ["lib/d.ts", "../pages/staff/StaffPage", false],
  ["lib/e.ts", "../features/staff", false],
  ["lib/f.ts", "../demo/world", false],
  ["frame/kit/A.tsx", "./Button", true],
  ["frame/kit/B.tsx", "../../lib/format", true],
  ["frame/kit/C.tsx", "../staff/StaffBits", false],
  ["frame/kit/D.tsx", "../MainLayout", false],
  ["frame/kit/E.tsx", "../../features/staff", false],
  ["pages/places/A.tsx", "../staff/StaffPage", false],
  ["pages/places/B.tsx", "../staff/parts", false],
  ["pages/places/C.tsx", "../../features/staff", true],
  ["pages/places/D.tsx", "../../features/staff/index", true],
  ["pages/places/E.tsx", "../../features/staff/rules", false],
  ["pages/places/F.tsx", "../../frame/staff/StaffBits", true],
  ["pages/staff/A.tsx", "./parts", true],
  ["features/places/a.ts", "../staff", true],
  ["features/places/b.ts", "../staff/rules", false],
  ["features/places/c.ts", "../../pages/staff/StaffPage", false],
  ["features/places/d.ts", "../../frame/kit/Button", true],
  ["features/places/e.ts", "./index", true],
  ["features/staff/a.ts", "./rules", true],
  ["frame/staff/A.tsx", "../../features/staff/rules", false],
  ["demo/a.ts", "../frame/kit/Button", false],
  ["demo/b.ts", "../lib/format", true],
  ["pages/places/G.test.tsx", "../../frame/__tests__/fakes", true],
  ["pages/places/H.tsx", "../../frame/__tests__/fakes", false],
  ["lib/g.test.ts", "../demo/world", true],
  ["tooling/a.ts", "../routePaths", true],
  ["tooling/b.ts", "../pages/staff/StaffPage", false],
];

let root = "";
let results = new Map<string, string[]>();

beforeAll(async () => {
  root = await mkdtemp(join(tmpdir(), "layering-"));
  const files = [
    ...targets.map((file) => [file, "export {};\n"]),
    ...cases.map(([file, source]) => [file, `export * from "${source}";\n`]),
  ];
  for (const [file = "", text = ""] of files) {
    await mkdir(dirname(join(root, file)), { recursive: true });
    await writeFile(join(root, file), text);
  }
  const eslint = new ESLint({
    cwd: root,
    overrideConfigFile: true,
    overrideConfig: [{ files: ["**/*.{ts,tsx}"], languageOptions: { parser: tseslint.parser }, ...layering(root) }],
  });
  const linted = await eslint.lintFiles(cases.map(([file]) => file));
  results = new Map(linted.map((r) => [r.filePath.slice(root.length + 1), r.messages.map((m) => m.ruleId ?? m.message)]));
}, 60_000);

afterAll(async () => {
  await rm(root, { recursive: true, force: true });
});

describe("import boundaries", () => {
  it.each(cases)("%s importing %s: allowed %s", (file, _source, allowed) => {
    const messages = results.get(file);
    expect(messages).toBeDefined();
    expect(messages).toEqual(allowed ? [] : ["boundaries/dependencies"]);
  });
});
