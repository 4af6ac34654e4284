import type { EnrichmentJob, EnrichmentState, Officer, OrganizationContact } from "../../../lib/records";
import { enrichmentStateLabels, labelOf } from "../../../lib/vocab";

// The company card's rules: which contacts, executives and lookups it shows,
// in which order, and what its footer offers.

const kindRank = (kind: string) => (kind === "mobile_phone" ? 0 : kind === "email" ? 1 : kind === "telegram" ? 2 : 3);

// By kind (mobile, e-mail, Telegram, the rest), the primary one first within
// a kind; a repeat of an earlier kind and value is dropped.
export function orderedContacts(contacts: readonly OrganizationContact[]): OrganizationContact[] {
  const ordered = contacts
    .map((contact, index) => ({ contact, index }))
    .sort(
      (a, b) =>
        kindRank(a.contact.contact_kind) - kindRank(b.contact.contact_kind) ||
        Number(b.contact.is_primary) - Number(a.contact.is_primary) ||
        a.index - b.index,
    )
    .map(({ contact }) => contact);
  const seen = new Set<string>();
  return ordered.filter((contact) => {
    const key = `${contact.contact_kind}\u0000${contact.normalized_value}`;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

// The officers, else the people; current ones first, each person once.
export function executives(officers: readonly Officer[], people: readonly Officer[]): Officer[] {
  const source = officers.length > 0 ? officers : people;
  const ordered = [...source].sort((a, b) => Number(b.is_current) - Number(a.is_current));
  const seen = new Set<number>();
  return ordered.filter((person) => {
    if (seen.has(person.person_id)) return false;
    seen.add(person.person_id);
    return true;
  });
}

export const jobMoment = (job: EnrichmentJob) => job.completed_at ?? job.updated_at ?? job.created_at;

const timeOf = (text: string | null) => {
  const time = text ? Date.parse(text) : Number.NaN;
  return Number.isNaN(time) ? Number.NEGATIVE_INFINITY : time;
};

export function lookupHistory(jobs: readonly EnrichmentJob[]): EnrichmentJob[] {
  return [...jobs].sort((a, b) => timeOf(jobMoment(b)) - timeOf(jobMoment(a)));
}

export const knownState = (state: unknown): EnrichmentState =>
  labelOf(enrichmentStateLabels, state, null) ? (state as EnrichmentState) : "not_searched";

export type CardAction =
  | { label: "Уже в работе"; disabled: true; primary: false }
  | { label: "Искать ещё раз" | "Найти контакты"; disabled: boolean; primary: boolean };

// The footer button by the company's state; none loaded yet keeps it disabled.
export function cardAction(state: EnrichmentState | null): CardAction {
  if (state === "pending") return { label: "Уже в работе", disabled: true, primary: false };
  if (state === "found" || state === "email_only" || state === "review") {
    return { label: "Искать ещё раз", disabled: false, primary: false };
  }
  return { label: "Найти контакты", disabled: state === null, primary: true };
}

export const sourceName = (source: string | null) => (source === "telegram" ? "Духлес" : source === "bothub" ? "BotHub" : null);
