import type { MethodCode, PackRequest, PlacesFilter, RegistryQuery, StaffPeriod } from "../records";
import type { AlertsFilter, ArchiveFilter, PacksFilter, TouchKind } from "../apiEndpoints";

// Every cache key, refresh period and freshness of the query layer, in one
// place. A key is a list: its fixed name, then the query's parameters.
// A query that waits for a missing parameter holds 0 (or an empty filter) in
// its place.

export const queryKeys = {
  overview: () => ["overview"] as const,
  pipeline: (method: MethodCode | null) => ["pipeline", method ?? "all"] as const,
  pipelineAll: () => ["pipeline"] as const,
  methods: () => ["methods"] as const,
  telegram: () => ["telegram-status"] as const,
  system: () => ["system"] as const,
  registry: (query: RegistryQuery) => ["registry", query] as const,
  registrySummary: (query: RegistryQuery) => ["registry-summary", query] as const,
  organization: (id: number | null | undefined) => ["organization", id || 0] as const,
  datasets: () => ["datasets"] as const,
  dataset: (id: number | null | undefined) => ["dataset", id || 0] as const,
  datasetMethods: (id: number | null | undefined) => ["dataset-methods", id || 0] as const,
  campaigns: () => ["campaigns"] as const,
  campaign: (id: number) => ["campaign", id] as const,
  jobs: (id: number) => ["jobs", id] as const,
  reviewsSummary: () => ["reviews-summary"] as const,
  reviews: (reasonCode: string | null) => ["reviews", reasonCode ?? "all"] as const,
  imports: () => ["imports"] as const,
  settings: () => ["server-settings"] as const,
  me: () => ["me"] as const,
  accessKeys: () => ["access-keys"] as const,
  placesOverview: () => ["places-overview"] as const,
  placesTargets: () => ["places-targets"] as const,
  placesSummary: (targetId: number | null | undefined) => ["places-summary", targetId || 0] as const,
  places: (filter: PlacesFilter | null | undefined) => ["places", filter ?? { target_id: 0 }] as const,
  placesAll: () => ["places"] as const,
  place: (id: number | null | undefined) => ["place", id || 0] as const,
  placeEnrichment: (id: number | null | undefined) => ["place-enrichment", id || 0] as const,
  placesPilot: () => ["places-pilot"] as const,
  cities: () => ["lookup-cities"] as const,
  businessTypes: () => ["lookup-business-types"] as const,
  birthdays: (days: number) => ["birthdays-calendar", days] as const,
  staffOverview: () => ["staff-overview"] as const,
  staffCallers: () => ["staff-callers"] as const,
  staffCaller: (id: number | null | undefined, period: StaffPeriod) => ["staff-caller", id || 0, period] as const,
  staffTouches: (id: number | null | undefined, kind: TouchKind) => ["staff-touches", id || 0, kind] as const,
  staffPacks: (filter: PacksFilter) => ["staff-packs", filter] as const,
  staffArchive: (filter: ArchiveFilter) => ["staff-archive", filter] as const,
  staffAlerts: (filter: AlertsFilter) => ["staff-alerts", filter] as const,
  staffAdmins: () => ["staff-admins"] as const,
  staffSearch: (phone: string | null | undefined) => ["staff-search", phone ?? ""] as const,
  staffPreview: (request: PackRequest | null | undefined) => ["staff-pack-preview", request ?? 0] as const,
  // The search palette, the OKVED picker and the register's region list.
  companySearch: (text: string) => ["company-search", text] as const,
  okvedChildren: (parent: string) => ["okved-children", parent] as const,
  okvedSearch: (text: string) => ["okved-search", text] as const,
  registryRegions: () => ["registry-lookup-regions"] as const,
};

// How often a shown query is asked again, in milliseconds.
export const refreshMs = {
  overview: 5000,
  pipeline: 5000,
  methods: 10000,
  telegramFast: 3000,
  telegram: 5000,
  system: 30000,
  datasets: 15000,
  datasetMethods: 10000,
  campaigns: 5000,
  reviewsSummary: 30000,
  imports: 15000,
  accessKeys: 60000,
  placesOverview: 5000,
  placesTargets: 15000,
  placesSummary: 15000,
  placesLive: 15000,
  placesPilotRunning: 15000,
  birthdays: 300000,
  staffOverview: 5000,
  staffOverviewBadge: 30000,
  staffOverviewCallerPage: 60000,
  staffCallers: 5000,
  staffCaller: 10000,
  staffTouches: 15000,
  staffPacks: 10000,
  staffAlerts: 5000,
  staffAdmins: 30000,
  datasetBuilding: 2500,
  datasetCompaniesWorking: 15000,
} as const;

// How long fetched data counts as fresh, in milliseconds.
export const freshMs = {
  default: 2000,
  registry: 300000,
  registrySummary: 60000,
  organization: 15000,
  me: 60000,
  placesLive: 10000,
  places: 60000,
  place: 15000,
  placeEnrichment: 5000,
  placesPilot: 300000,
  lookups: 3600000,
  birthdays: 60000,
  staffArchive: 30000,
  staffSearch: 10000,
  staffPreview: 15000,
  companySearch: 30000,
  okved: 300000,
} as const;

// Page sizes of the paged queries.
export const pageSize = {
  registry: 100,
  datasets: 50,
  campaigns: 100,
  places: 50,
} as const;
