import type { ArchivePage } from "../../../lib/records";

// "Все" counts the four reasons; the due count is a part of them, not a fifth.
export function archiveTotal(counts: ArchivePage["counts"]): number | null {
  if (!counts) return null;
  return counts.no_answer + counts.not_target + counts.not_exists + counts.closed;
}

// Selection keeps the order of the clicks.
export function toggleSelected(selected: readonly number[], id: number): readonly number[] {
  return selected.includes(id) ? selected.filter((s) => s !== id) : [...selected, id];
}

// Each of these looks every id up in a set: thousands of shown rows stay one pass.
export function headerBoxState(rows: readonly { lead_id: number }[], selected: readonly number[]): boolean | "indeterminate" {
  if (rows.length === 0) return false;
  const chosen = new Set(selected);
  const shown = rows.filter((row) => chosen.has(row.lead_id)).length;
  if (shown === rows.length) return true;
  return shown > 0 || selected.length > 0 ? "indeterminate" : false;
}

// Selects every shown row after those already chosen, or clears when all are chosen.
export function toggleAllShown(rows: readonly { lead_id: number }[], selected: readonly number[]): readonly number[] {
  const chosen = new Set(selected);
  if (rows.length > 0 && rows.every((row) => chosen.has(row.lead_id))) return [];
  const next = [...selected];
  for (const row of rows) {
    if (chosen.has(row.lead_id)) continue;
    chosen.add(row.lead_id);
    next.push(row.lead_id);
  }
  return next;
}
