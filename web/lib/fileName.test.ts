import { describe, expect, it } from "vitest";
import { browserFileName, fitFileName } from "./fileName";

const bytesOf = (text: string) => new TextEncoder().encode(text).length;
const mib = `${"ю".repeat(1 << 19)}.xlsx`;

describe("fitFileName", () => {
  it.each<[string, string, string]>([
    ["short", "Отчёт.xlsx", "Отчёт.xlsx"],
    ["ASCII of exactly 255 bytes", `${"a".repeat(250)}.xlsx`, `${"a".repeat(250)}.xlsx`],
    ["ASCII of 256 bytes", `${"a".repeat(251)}.xlsx`, `${"a".repeat(250)}.xlsx`],
    ["two-byte letters of exactly 255 bytes", `${"ж".repeat(125)}.xlsx`, `${"ж".repeat(125)}.xlsx`],
    ["two-byte letters of 257 bytes", `${"ж".repeat(126)}.xlsx`, `${"ж".repeat(125)}.xlsx`],
    ["the cut falls inside a two-byte letter", `a${"ж".repeat(125)}.xlsx`, `a${"ж".repeat(124)}.xlsx`],
    ["four-byte characters (surrogate pairs)", `${"😀".repeat(63)}.xlsx`, `${"😀".repeat(62)}.xlsx`],
    ["the cut falls inside a surrogate pair", `ab${"😀".repeat(63)}.csv`, `ab${"😀".repeat(62)}.csv`],
    ["1 MiB", mib, `${"ю".repeat(125)}.xlsx`],
    ["no extension", "ж".repeat(200), "ж".repeat(127)],
    ["only an extension", `.${"x".repeat(300)}`, `.${"x".repeat(254)}`],
    ["an extension that leaves no room", `a.${"x".repeat(300)}`, `a.${"x".repeat(253)}`],
    ["a blank left before the extension", `${"a".repeat(249)} b.xlsx`, `${"a".repeat(249)}.xlsx`],
    ["a last dot", `${"a".repeat(300)}.`, `${"a".repeat(254)}.`],
  ])("%s", (_, name, expected) => {
    const fitted = fitFileName(name);
    expect(fitted).toBe(expected);
    expect(bytesOf(fitted)).toBeLessThanOrEqual(255);
  });

  it("counts a lone surrogate as the three bytes it is written as", () => {
    const name = `${"\ud800".repeat(84)}.xlsx`; // 252 + 5 bytes
    expect(fitFileName(name)).toBe(`${"\ud800".repeat(83)}.xlsx`);
  });

  it("leaves a browser room for its numbered form and part file", () => {
    const offered = browserFileName(mib);
    expect(offered.endsWith(".xlsx")).toBe(true);
    expect(bytesOf(`${offered.slice(0, -5)} (9999).xlsx.crdownload`)).toBeLessThanOrEqual(255);
    expect(browserFileName("Стоматологии Москвы.csv")).toBe("Стоматологии Москвы.csv");
  });
});
