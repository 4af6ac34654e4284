// Money: server amounts, dollars and the share of a limit spent.

import { formatNumber } from "../../../lib/format";

// A server amount that may come as text; unreadable values count as 0.
export function amountOf(value: unknown): number {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
}

function padFraction(text: string, digits: number): string {
  const [whole = "", fraction = ""] = text.split(",");
  return `${whole},${fraction.padEnd(digits, "0")}`;
}

export function formatUsd(amount: number | string | null | undefined): string {
  if (amount === null || amount === undefined) return "—";
  if (typeof amount === "string" && amount.trim() === "") return "—";
  const value = typeof amount === "number" ? amount : Number(amount);
  if (!Number.isFinite(value)) return "—";
  const size = Math.abs(value);
  let digits: string;
  if (Number.isInteger(size)) digits = formatNumber(size);
  else if (size < 0.1) digits = padFraction(formatNumber(size, 4), 2);
  else digits = padFraction(formatNumber(size, 2), 2);
  return `${value < 0 ? "\u2212" : ""}$${digits}`;
}

export function spendPercent(spent: unknown, limit: unknown): number {
  const l = amountOf(limit);
  if (l <= 0) return 0;
  return Math.min(100, Math.max(0, (amountOf(spent) / l) * 100));
}
