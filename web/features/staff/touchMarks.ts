import { formatCount, formatNumber } from "../../lib/format";

// A lead's touches as marks: "t" a talk, any other letter a touch without one.

export const talkMark = "\u{1F7E0}";
export const missMark = "\u26AB\uFE0F";
export const freeMark = "\u26AA\uFE0F";
export const decadeMark = "\u25B6";

const marksText = (marks: unknown): string => (typeof marks === "string" ? marks : "");

const wholeLimit = (limit: unknown): number => {
  const n = typeof limit === "number" && Number.isFinite(limit) ? Math.trunc(limit) : 0;
  return Math.max(1, n);
};

// The current decade of the limit as circles; used-up decades as triangles.
export function touchMarkText(marks: unknown, limit: unknown): string {
  const text = marksText(marks);
  const n = wholeLimit(limit);
  const r = text.length;
  const decades = r >= n ? Math.floor((n - 1) / 10) : Math.floor(r / 10);
  let out = decadeMark.repeat(decades);
  for (let t = 10 * decades; t < Math.min(n, 10 * decades + 10); t++) {
    if (t >= r) out += freeMark;
    else out += text[t] === "t" ? talkMark : missMark;
  }
  return out;
}

export function touchSummary(marks: unknown, limit: unknown): string {
  const text = marksText(marks);
  const head = `Касаний ${formatNumber(text.length)} из ${formatNumber(wholeLimit(limit))}`;
  if (text.length === 0) return head;
  const talks = text.split("t").length - 1;
  const misses = text.length - talks;
  const parts: string[] = [];
  if (misses > 0) parts.push(`${formatNumber(misses)} без разговора`);
  if (talks > 0) parts.push(formatCount(talks, "разговор", "разговора", "разговоров"));
  return `${head}: ${parts.join(", ")}`;
}
