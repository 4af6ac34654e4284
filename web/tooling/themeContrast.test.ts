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

function resolve(tokens: Record<string, string>, name: string): Colour {
  let value = tokens[name];
  for (let depth = 0; value?.startsWith("var("); depth += 1) {
    if (depth > 8) throw new Error(`--${name} refers round in a circle`);
    value = tokens[value.slice(6, -1)];
  }
  const match = value && /^([\d.]+)\s+([\d.]+)%\s+([\d.]+)%(?:\s*\/\s*([\d.]+)(%?))?$/.exec(value);
  if (!match) throw new Error(`--${name} is not an HSL colour: ${String(value)}`);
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

// The grounds text sits on: the page, cards and dialogs, hovered and header
// rows, raised parts, the sunken track of a switch and the field of an input.
const surfaces = ["bg-canvas", "bg-white-0", "bg-weak-50", "bg-elevated", "bg-sunken", "bg-field"];
// Disabled text is exempt, as inactive controls are; soft-200 is a tint for
// tracks, placeholders and hovered tiles, where only the stronger texts go.
const pairs: [text: string, grounds: string[]][] = [
  ["text-strong-950", [...surfaces, "bg-soft-200"]],
  ["text-sub-600", [...surfaces, "bg-soft-200"]],
  ["text-soft-400", surfaces],
];
const cases = Object.keys(themes).flatMap((theme) =>
  pairs.flatMap(([text, grounds]) => grounds.map((ground) => [theme as keyof typeof themes, text, ground] as const)),
);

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

  it("shows a chosen row's tint on the light card ground", () => {
    const card = resolve(lightTokens, "bg-white-0").rgb;
    const tint = over(resolve(lightTokens, "primary-alpha-10"), card);
    expect(contrast(tint, card)).toBeGreaterThanOrEqual(1.1);
  });
});
