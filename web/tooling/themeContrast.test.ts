// @vitest-environment node
import { readFile } from "node:fs/promises";
import { describe, expect, it } from "vitest";

// The tokens as the style sheet defines them: the palette, the light theme on
// the root and the dark theme's overrides, references resolved.
const themeCss = await readFile(new URL("../frame/theme.css", import.meta.url), "utf8");

type Rgb = readonly [number, number, number];
interface Colour {
  rgb: Rgb;
  alpha: number;
}

function block(selector: string): Record<string, string> {
  const start = themeCss.indexOf(`${selector} {`);
  if (start < 0) throw new Error(`no ${selector} block in theme.css`);
  const body = themeCss.slice(start, themeCss.indexOf("\n}", start));
  return Object.fromEntries([...body.matchAll(/--([\w-]+):\s*([^;]+);/g)].map((m) => [m[1] as string, (m[2] as string).trim()]));
}

const palette = block(":root");
// What a colour class draws: Tailwind takes a text colour from --text-color-* before --color-*.
const utilities = block("@theme inline");
const lightTokens = { ...palette, ...block(":root,\n.light") };
const darkTokens = { ...lightTokens, ...block(".dark") };

function hslToRgb(h: number, s: number, l: number): Rgb {
  const a = s * Math.min(l, 1 - l);
  const channel = (n: number) => {
    const k = (n + h / 30) % 12;
    return Math.round((l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))) * 255);
  };
  return [channel(0), channel(8), channel(4)];
}

function resolveValue(tokens: Record<string, string>, name: string): string {
  let value = tokens[name];
  for (let depth = 0; value?.startsWith("var("); depth += 1) {
    if (depth > 8) throw new Error(`--${name} refers round in a circle`);
    value = tokens[value.slice(6, -1)];
  }
  if (value === undefined) throw new Error(`no --${name}`);
  return value;
}

function resolve(tokens: Record<string, string>, name: string): Colour {
  const value = resolveValue(tokens, name);
  const match = /^([\d.]+)\s+([\d.]+)%\s+([\d.]+)%(?:\s*\/\s*([\d.]+)(%?))?$/.exec(value);
  if (!match) throw new Error(`--${name} is not an HSL colour: ${value}`);
  const [, h, s, l, a, percent] = match;
  const alpha = a === undefined ? 1 : Number(a) / (percent ? 100 : 1);
  return { rgb: hslToRgb(Number(h), Number(s) / 100, Number(l) / 100), alpha };
}

const over = (top: Colour, under: Rgb): Rgb =>
  top.rgb.map((v, i) => Math.round(v * top.alpha + (under[i] ?? 0) * (1 - top.alpha))) as unknown as Rgb;

const luminance = (rgb: Rgb) => {
  const [r, g, b] = rgb.map((v) => {
    const s = v / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  }) as [number, number, number];
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

const contrast = (a: Rgb, b: Rgb) => {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x) as [number, number];
  return (light + 0.05) / (dark + 0.05);
};

const themes = { light: lightTokens, dark: darkTokens } as const;

// The token behind `text-{name}`.
function textToken(name: string): string {
  const value = utilities[`text-color-${name}`] ?? utilities[`color-${name}`];
  const match = value && /^hsl\(var\(--([\w-]+)\)\)$/.exec(value);
  if (!match) throw new Error(`text-${name} draws no theme token: ${String(value)}`);
  return match[1] as string;
}

function ratioOf(tokens: Record<string, string>, text: string, ground: string, under?: string): number {
  let base = resolve(tokens, ground);
  if (under) base = { rgb: over(base, resolve(tokens, under).rgb), alpha: 1 };
  expect(base.alpha, `--${ground} is opaque`).toBe(1);
  return contrast(over(resolve(tokens, text), base.rgb), base.rgb);
}

// The grounds text sits on: the page, cards and dialogs, hovered and header
// rows, raised parts, the sunken track of a switch and the field of an input.
const surfaces = ["bg-canvas", "bg-white-0", "bg-weak-50", "bg-elevated", "bg-sunken", "bg-field"];
// Disabled text is exempt, as inactive controls are; soft-200 is a tint for
// tracks and placeholders and the ground of a hovered tile, whose label steps up
// to sub text there. Soft text on it is held to 4.5:1 in the light theme only:
// the dark theme's soft text cannot reach that and stay softer than sub text.
const pairs: [text: string, grounds: string[]][] = [
  ["text-strong-950", [...surfaces, "bg-soft-200"]],
  ["text-sub-600", [...surfaces, "bg-soft-200"]],
  ["text-soft-400", surfaces],
];
const cases = [
  ...Object.keys(themes).flatMap((theme) =>
    pairs.flatMap(([text, grounds]) => grounds.map((ground) => [theme as keyof typeof themes, text, ground] as const)),
  ),
  ["light", "text-soft-400", "bg-soft-200"] as const,
];

describe("theme contrast", () => {
  it.each(cases)("%s: %s on %s reads at 4.5:1 at least", (theme, text, ground) => {
    const tokens = themes[theme];
    const base = resolve(tokens, ground);
    expect(base.alpha).toBe(1);
    const ratio = contrast(over(resolve(tokens, text), base.rgb), base.rgb);
    expect(ratio, `${ratio.toFixed(2)}:1`).toBeGreaterThanOrEqual(4.5);
  });

  it("keeps soft text softer than sub text and sub softer than strong, in both themes", () => {
    for (const tokens of Object.values(themes)) {
      const page = resolve(tokens, "bg-white-0").rgb;
      const [strong, sub, soft] = ["text-strong-950", "text-sub-600", "text-soft-400"].map((name) =>
        contrast(resolve(tokens, name).rgb, page),
      ) as [number, number, number];
      expect(strong).toBeGreaterThan(sub);
      expect(sub).toBeGreaterThan(soft * 1.15);
    }
  });

  // Text in a tone's colour (`text-success-base` and the like: counts, warnings, error lines,
  // stroke and ghost error buttons) on the page, cards, hovered rows and the tone's own tint.
  const tones = ["success", "warning", "error", "information", "away", "feature", "faded", "verified", "highlighted", "stable"];
  const toneCases = Object.keys(themes).flatMap((theme) =>
    tones.flatMap((tone) =>
      [["bg-canvas"], ["bg-white-0"], ["bg-weak-50"], [`${tone}-lighter`, "bg-white-0"]].map(
        ([ground, under]) => [theme as keyof typeof themes, tone, ground as string, under] as const,
      ),
    ),
  );
  it.each(toneCases)("%s: %s text on %s (over %s) reads at 4.5:1 at least", (theme, tone, ground, under) => {
    const ratio = ratioOf(themes[theme], textToken(`${tone}-base`), ground, under);
    expect(ratio, `${ratio.toFixed(2)}:1`).toBeGreaterThanOrEqual(4.5);
  });

  it("keeps each tone's hue in its text, and its base for dots and fills", () => {
    for (const tokens of Object.values(themes)) {
      for (const tone of tones) {
        const hue = (name: string) => Number(resolveValue(tokens, name).split(/\s+/)[0]);
        expect(Math.abs(hue(textToken(`${tone}-base`)) - hue(`${tone}-base`)), tone).toBeLessThan(1);
        expect(utilities[`color-${tone}-base`]).toBe(`hsl(var(--${tone}-base))`);
      }
    }
  });

  // White on the filled grounds: badges, the filled error button and its hover.
  const solidCases = Object.keys(themes).flatMap((theme) =>
    [...tones.map((tone) => `${tone}-solid`), "red-700"].map((ground) => [theme as keyof typeof themes, ground] as const),
  );
  it.each(solidCases)("%s: white on %s reads at 4.5:1 at least", (theme, ground) => {
    const ratio = ratioOf(themes[theme], "static-white", ground);
    expect(ratio, `${ratio.toFixed(2)}:1`).toBeGreaterThanOrEqual(4.5);
  });

  // A chosen row: the primary tint over the list's ground, with its title, sub and soft lines.
  const chosenCases = Object.keys(themes).flatMap((theme) =>
    ["text-strong-950", "text-sub-600", "text-soft-400"].flatMap((text) =>
      ["bg-canvas", "bg-white-0"].map((ground) => [theme as keyof typeof themes, text, ground] as const),
    ),
  );
  it.each(chosenCases)("%s: %s on a chosen row over %s reads at 4.5:1 at least", (theme, text, ground) => {
    const ratio = ratioOf(themes[theme], text, "primary-alpha-10", ground);
    expect(ratio, `${ratio.toFixed(2)}:1`).toBeGreaterThanOrEqual(4.5);
  });

  it("shows a chosen row's tint on the light card ground", () => {
    const card = resolve(lightTokens, "bg-white-0").rgb;
    const tint = over(resolve(lightTokens, "primary-alpha-10"), card);
    expect(contrast(tint, card)).toBeGreaterThanOrEqual(1.1);
  });
});
