import type { Decimal, IsoDate, IsoTime } from "./common";

// The register: organizations, their people and contacts, the lookups.

export type EnrichmentState = "found" | "email_only" | "review" | "searched_no_data" | "pending" | "not_searched";

export interface Region {
  code: string;
  name: string | null;
  federal_district?: string | null;
}

export interface CodeName {
  code: string;
  name: string;
}

export interface Organization {
  id: number;
  entity_type: "legal_entity" | "individual_entrepreneur";
  jurisdiction: string | null;
  inn: string | null;
  ogrn: string | null;
  kpp: string | null;
  name_short: string | null;
  name_full: string | null;
  status: string | null;
  registration_date: IsoDate | null;
  termination_date: IsoDate | null;
  region: Region | null;
  legal_form: CodeName | null;
  primary_okved: CodeName | null;
  address: string | null;
  authorized_capital: Decimal | null;
  latest_finance: { year: number; revenue: Decimal | null; profit: Decimal | null; company_value: Decimal | null } | null;
  latest_staff: { year: number; employee_count: number | null } | null;
  sme: string | boolean | null;
  contacts_coverage: { mobile: boolean; email: boolean; telegram: boolean };
  enrichment_state: EnrichmentState;
  source_freshness: IsoTime | null;
}

export interface Officer {
  person_id: number;
  full_name: string;
  personal_inn: string | null;
  birth_date: IsoDate | null;
  identity_state: string | null;
  role: string | null;
  is_current: boolean;
  last_congratulated_year: number | null;
  source: string | null;
  observed_at: IsoTime | null;
}

export interface OrganizationContact {
  person_id: number | null;
  contact_kind: string;
  normalized_value: string;
  display_value: string;
  is_primary: boolean;
  confidence: Decimal | null;
  source: string | null;
  sources: string[];
  observed_at: IsoTime | null;
  last_confirmed_at: IsoTime | null;
}

export interface EnrichmentJob {
  job_id: number;
  person_id: number | null;
  // A method's code, any the server names (not only the two of MethodCode).
  method: string;
  query_kind: string | null;
  state: string;
  parse_version: string | number | null;
  error_code: string | null;
  created_at: IsoTime;
  updated_at: IsoTime | null;
  completed_at: IsoTime | null;
}

export interface OrganizationCard extends Organization {
  officers: Officer[];
  activities: { code: string; name: string; is_primary: boolean }[];
  people: Officer[];
  contacts: OrganizationContact[];
  enrichment: EnrichmentJob[];
}

export interface RegistrySummary {
  total: number;
  with_mobile: number;
  with_email: number;
  with_telegram: number;
  unique_current_people: number;
  latest_source_at: IsoTime | null;
  with_mobile_percent: number;
  with_email_percent: number;
  with_telegram_percent: number;
}

// The register's query, field by field as the server reads it. Also the
// filter of a dataset, which may instead name the companies.
export interface RegistryQuery {
  q?: string | null;
  entity_type?: string[] | null;
  okved?: string[] | null;
  okved_mode?: string | null;
  region?: string[] | null;
  federal_district?: string[] | null;
  legal_form?: string[] | null;
  registered_from?: string | null;
  registered_to?: string | null;
  employees_min?: number | null;
  employees_max?: number | null;
  revenue_min?: number | null;
  revenue_max?: number | null;
  has_mobile?: boolean | null;
  has_email?: boolean | null;
  enrichment_state?: EnrichmentState[] | null;
  dataset_id?: number | null;
}

export type DatasetFilter = RegistryQuery | { organization_ids: number[] };

export interface OkvedLookup {
  code: string;
  name: string;
  parent_code: string | null;
  section: string | null;
  has_children: boolean;
}

export interface RegionLookup {
  code: string;
  name: string;
  federal_district: string | null;
}
