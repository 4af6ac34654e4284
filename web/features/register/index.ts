// The register of companies and the company card: what other folders use of it.
export { getOrganization, getRegistryPage, getRegistrySummary, lookupOkved, lookupRegions, requestRusprofileDetail } from "./api";
export { companySearchQuery, registryQuery } from "./queries";
export { knownState } from "./company/companyCard";
export { useCompanyDrawer } from "./company/companyDrawer";
export { CompanyDrawerProvider } from "./company/CompanyDrawerProvider";
export { okvedGroups } from "./okved";
export { OkvedPicker } from "./OkvedPicker";
export { RegistryFilterBar } from "./RegistryFilterBar";
export { RegistrySelectionBar } from "./RegistrySelectionBar";
export { RegistryTable, type MoreState, type RegistryVirtualizer } from "./RegistryTable";
export { RegistryStateBar } from "./RegistryStateBar";
export {
  barMode,
  filterTags,
  narrows,
  preferredMethodOf,
  queryIdentity,
  searchText,
  suggestedName,
  toQuery,
  type CountState,
  type RegistryFilter,
} from "./registryFilter";
export { clear, toggleLoaded, triState, type RegistrySelection } from "./selection";
export { useRegistryFilter } from "./useRegistryFilter";
export { useRegistryRows } from "./useRegistryRows";
export { useRegistryCount } from "./useRegistryCount";
export { useOkvedNames } from "./useOkvedNames";
export { useRegistrySelection } from "./useRegistrySelection";
export { bottomReserveOf, useMoreRetry, useRegistryGrid, useRegistryKeys } from "./useRegistryGrid";
