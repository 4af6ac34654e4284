// The register of companies and the company card: what other folders use of it.
export {
  getOrganization,
  getRegistryPage,
  getRegistrySummary,
  lookupOkved,
  lookupRegions,
  registryQueryParams,
  requestRusprofileDetail,
} from "./api";
export {
  companySearchLimit,
  companySearchQuery,
  okvedChildrenQuery,
  okvedSearchQuery,
  organizationQuery,
  registryQuery,
  registryRegionsQuery,
  registrySummaryQuery,
  useOrganization,
  useRegistry,
  useRegistrySummary,
} from "./queries";
export { knownState } from "./company/companyCard";
export { useCompanyDrawer, type CompanyDrawerApi } from "./company/companyDrawer";
export { CompanyDrawerProvider } from "./company/CompanyDrawerProvider";
export { okvedGroups, type OkvedGroup } from "./okved";
export { OkvedPicker } from "./OkvedPicker";
export { RegistryFilterBar } from "./RegistryFilterBar";
export { RegistrySelectionBar } from "./RegistrySelectionBar";
export { RegistryTable, type MoreState, type RegistryVirtualizer } from "./RegistryTable";
export {
  addressSearch,
  barMode,
  defaultFilter,
  filterTags,
  narrows,
  preferredMethodOf,
  queryIdentity,
  searchText,
  startFilter,
  storageKey,
  suggestedName,
  toQuery,
  type CountState,
  type RegistryFilter,
} from "./registryFilter";
export {
  addAll,
  clear,
  click,
  commandOf,
  emptySelection,
  move,
  pageRows,
  resolveWhole,
  stepOf,
  toggle,
  toggleLoaded,
  triState,
  type RegistrySelection,
} from "./selection";
