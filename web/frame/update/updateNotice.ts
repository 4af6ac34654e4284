import type { UpdateEvent } from "../../lib/bridge";
import { charactersOf } from "../../lib/characters";

export type Notice =
  | { kind: "downloading"; version: string; percent: number | null }
  | { kind: "ready"; version: string; notes: string | null }
  | { kind: "installing"; version: string }
  | { kind: "latest" }
  | { kind: "failed"; message: string }
  | null;

// How long the outcome of a check stays on screen.
export const outcomeShownMs = 6000;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

// A payload's text; a number is written out, anything else is no text.
const text = (value: unknown): string => (typeof value === "string" ? value : typeof value === "number" ? String(value) : "");

const optionalText = (value: unknown): string | null => (typeof value === "string" ? value : null);

const percentOf = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? Math.min(100, Math.max(0, value)) : null;

// The next notice after one of the shell's five update events.
export function onUpdateEvent(notice: Notice, event: UpdateEvent, payload: unknown): Notice {
  const fields = isRecord(payload) ? payload : {};
  switch (event) {
    case "updates://available":
      return { kind: "downloading", version: text(fields.version), percent: null };
    case "updates://progress":
      return notice?.kind === "downloading" ? { ...notice, percent: percentOf(fields.percent) } : notice;
    case "updates://ready":
      return { kind: "ready", version: text(fields.version), notes: optionalText(fields.notes) };
    case "updates://none":
      return { kind: "latest" };
    case "updates://failed":
      return fields.visible === true ? { kind: "failed", message: text(fields.message) } : notice;
  }
}

// A waiting release as `updates_pending` answers it, or null.
export function pendingRelease(answer: unknown): Notice {
  if (!isRecord(answer) || typeof answer.version !== "string") return null;
  return { kind: "ready", version: answer.version, notes: optionalText(answer.notes) };
}

const maxNotesLine = 140;

// The first line of the release notes worth showing: bullets and blanks
// stripped, headings ("#") and empty lines skipped, long lines cut.
export function notesLine(notes: string | null): string | null {
  if (!notes) return null;
  for (const raw of notes.split("\n")) {
    const line = raw.replace(/^[\s*\-–—•]+/u, "").trim();
    if (line === "" || line.startsWith("#")) continue;
    const characters = charactersOf(line);
    if (characters.length <= maxNotesLine) return line;
    return `${characters
      .slice(0, maxNotesLine - 1)
      .join("")
      .trimEnd()}…`;
  }
  return null;
}
