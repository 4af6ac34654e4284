import * as v from "valibot";
import type {
  CodeName,
  EnrichmentJob,
  Officer,
  OkvedLookup,
  Organization,
  OrganizationCard,
  OrganizationContact,
  Region,
  RegionLookup,
  RegistrySummary,
} from "../records";
import { code, count, countOrNull, cursorPage, flag, idOrText, itemsOf, orNull, rec, type Schema, text, textOrNull, listOf } from "./base";

// The register: organizations, their people and contacts, the lookups.

const region: Schema<Region> = rec({ code: text, name: textOrNull, federal_district: v.optional(v.nullable(text)) });
const codeName: Schema<CodeName> = rec({ code: text, name: text });

const organizationEntries = {
  id: count,
  entity_type: code<Organization["entity_type"]>(),
  jurisdiction: textOrNull,
  inn: textOrNull,
  ogrn: textOrNull,
  kpp: textOrNull,
  name_short: textOrNull,
  name_full: textOrNull,
  status: textOrNull,
  registration_date: textOrNull,
  termination_date: textOrNull,
  region: orNull(region),
  legal_form: orNull(codeName),
  primary_okved: orNull(codeName),
  address: textOrNull,
  authorized_capital: textOrNull,
  latest_finance: orNull(rec({ year: count, revenue: textOrNull, profit: textOrNull, company_value: textOrNull })),
  latest_staff: orNull(rec({ year: count, employee_count: countOrNull })),
  sme: orNull(v.union([text, flag])),
  contacts_coverage: rec({ mobile: flag, email: flag, telegram: flag }),
  enrichment_state: code<Organization["enrichment_state"]>(),
  source_freshness: textOrNull,
};

export const organization: Schema<Organization> = rec(organizationEntries);
export const organizationPage = cursorPage(organization);

const officer: Schema<Officer> = rec({
  person_id: count,
  full_name: text,
  personal_inn: textOrNull,
  birth_date: textOrNull,
  identity_state: textOrNull,
  role: textOrNull,
  is_current: flag,
  last_congratulated_year: countOrNull,
  source: textOrNull,
  observed_at: textOrNull,
});

const organizationContact: Schema<OrganizationContact> = rec({
  person_id: countOrNull,
  contact_kind: text,
  normalized_value: text,
  display_value: text,
  is_primary: flag,
  confidence: textOrNull,
  source: textOrNull,
  sources: listOf(text),
  observed_at: textOrNull,
  last_confirmed_at: textOrNull,
});

const enrichmentJob: Schema<EnrichmentJob> = rec({
  job_id: count,
  person_id: countOrNull,
  method: text,
  query_kind: textOrNull,
  state: text,
  parse_version: orNull(idOrText),
  error_code: textOrNull,
  created_at: text,
  updated_at: textOrNull,
  completed_at: textOrNull,
});

export const organizationCard: Schema<OrganizationCard> = rec({
  ...organizationEntries,
  officers: listOf(officer),
  activities: listOf(rec({ code: text, name: text, is_primary: flag })),
  people: listOf(officer),
  contacts: listOf(organizationContact),
  enrichment: listOf(enrichmentJob, { distinctBy: "job_id" }),
});

export const registrySummary: Schema<RegistrySummary> = rec({
  total: count,
  with_mobile: count,
  with_email: count,
  with_telegram: count,
  unique_current_people: count,
  latest_source_at: textOrNull,
  with_mobile_percent: count,
  with_email_percent: count,
  with_telegram_percent: count,
});

export const okvedLookups = itemsOf<OkvedLookup>(
  rec({ code: text, name: text, parent_code: textOrNull, section: textOrNull, has_children: flag }),
  { distinctBy: "code" },
);

export const regionLookups = itemsOf<RegionLookup>(rec({ code: text, name: text, federal_district: textOrNull }), { distinctBy: "code" });
