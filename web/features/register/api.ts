import { apiPost, type QueryObject } from "../../lib/apiClient";
import { getAs, pathSegment, trimmedOrNull } from "../../lib/apiEndpoints";
import type { RegistryQuery } from "../../lib/records";

// The register query in the server's field order; the OKVED mode goes only
// with OKVED codes.
export function registryQueryParams(query: RegistryQuery): QueryObject {
  const hasOkved = (query.okved?.length ?? 0) > 0;
  return {
    q: trimmedOrNull(query.q),
    entity_type: query.entity_type,
    okved: query.okved,
    okved_mode: hasOkved ? query.okved_mode || "main" : null,
    region: query.region,
    federal_district: query.federal_district,
    legal_form: query.legal_form,
    registered_from: query.registered_from,
    registered_to: query.registered_to,
    employees_min: query.employees_min,
    employees_max: query.employees_max,
    revenue_min: query.revenue_min,
    revenue_max: query.revenue_max,
    has_mobile: query.has_mobile,
    has_email: query.has_email,
    enrichment_state: query.enrichment_state,
    dataset_id: query.dataset_id,
  };
}

export const getRegistryPage = (query: RegistryQuery, cursor: string | null, signal?: AbortSignal, limit = 100) =>
  getAs("organizationPage", "/registry", { ...registryQueryParams(query), limit, cursor, include_total: false }, 30000, signal);

export const getRegistrySummary = (query: RegistryQuery, signal?: AbortSignal) =>
  getAs("registrySummary", "/registry/summary", registryQueryParams(query), 45000, signal);

export const getOrganization = (id: number) => getAs("organizationCard", `/organizations/${pathSegment(id)}`, { reveal_sensitive: true });

export const requestRusprofileDetail = (id: number) => apiPost<unknown>(`/organizations/${pathSegment(id)}/rusprofile-detail`, {});

export const lookupOkved = (q: string, parent: string | null = null) =>
  getAs("okvedLookups", "/lookups/okved", { q: trimmedOrNull(q), parent, limit: 300 });

export const lookupRegions = (q: string) => getAs("regionLookups", "/lookups/regions", { q: trimmedOrNull(q), limit: 300 });
