import { describe, expect, it } from "vitest";
import type { EnrichmentJob, Officer, OrganizationContact } from "../../../lib/records";
import { cardAction, executives, knownState, lookupHistory, orderedContacts } from "./companyCard";

const contact = (kind: string, value: string, over: Partial<OrganizationContact> = {}): OrganizationContact => ({
  person_id: 1,
  contact_kind: kind,
  normalized_value: value,
  display_value: value,
  is_primary: false,
  confidence: null,
  source: "bothub",
  sources: [],
  observed_at: null,
  last_confirmed_at: null,
  ...over,
});

const person = (id: number, current = true, name = `Человек ${id}`): Officer => ({
  person_id: id,
  full_name: name,
  personal_inn: null,
  birth_date: null,
  identity_state: null,
  role: null,
  is_current: current,
  last_congratulated_year: null,
  source: null,
  observed_at: null,
});

const job = (id: number, created: string, updated: string | null, completed: string | null): EnrichmentJob => ({
  job_id: id,
  person_id: null,
  method: "bothub",
  query_kind: null,
  state: "found",
  parse_version: null,
  error_code: null,
  created_at: created,
  updated_at: updated,
  completed_at: completed,
});

describe("company card", () => {
  it("orders contacts by kind, primary first, and drops repeats", () => {
    const shown = orderedContacts([
      contact("email", "b@x.example"),
      contact("telegram", "@who"),
      contact("email", "a@x.example", { is_primary: true }),
      contact("mobile_phone", "79120000001", { source: "telegram" }),
      contact("fax", "1"),
      contact("mobile_phone", "79120000001", { source: "bothub" }),
    ]);
    expect(shown.map((c) => `${c.contact_kind} ${c.normalized_value} ${String(c.source)}`)).toEqual([
      "mobile_phone 79120000001 telegram",
      "email a@x.example bothub",
      "email b@x.example bothub",
      "telegram @who bothub",
      "fax 1 bothub",
    ]);
  });

  it("shows people when there are no officers, current first, each once", () => {
    expect(executives([], [person(1, false), person(2), person(1)]).map((p) => p.person_id)).toEqual([2, 1]);
    expect(executives([person(5)], [person(6)]).map((p) => p.person_id)).toEqual([5]);
    // The current entry of a person listed twice wins.
    expect(executives([person(1, false), person(1, true)], [])[0]?.is_current).toBe(true);
  });

  it("lists lookups newest first by completion, update, then creation", () => {
    const jobs = [
      job(1, "2026-01-01T00:00:00Z", null, null),
      job(2, "2025-12-01T00:00:00Z", "2026-01-03T00:00:00Z", null),
      job(3, "2025-11-01T00:00:00Z", "2025-11-02T00:00:00Z", "2026-01-02T00:00:00Z"),
    ];
    expect(lookupHistory(jobs).map((j) => j.job_id)).toEqual([2, 3, 1]);
  });

  it.each([
    ["pending", "Уже в работе", true],
    ["found", "Искать ещё раз", false],
    ["email_only", "Искать ещё раз", false],
    ["review", "Искать ещё раз", false],
    ["searched_no_data", "Найти контакты", false],
    ["not_searched", "Найти контакты", false],
    [null, "Найти контакты", true],
  ] as const)("offers for %s: %s", (state, label, disabled) => {
    expect(cardAction(state)).toMatchObject({ label, disabled });
  });
});

describe("knownState", () => {
  it.each<[unknown, string]>([
    ["found", "found"],
    ["pending", "pending"],
    ["paused", "not_searched"],
    ["constructor", "not_searched"],
    ["toString", "not_searched"],
    [null, "not_searched"],
    [5, "not_searched"],
  ])("%j → %s", (state, known) => {
    expect(knownState(state)).toBe(known);
  });
});
