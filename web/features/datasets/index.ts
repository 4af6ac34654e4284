// Datasets and their export: what other folders use of them.
export { compactFilter, createDatasetFromFilter, createExport, getDataset, getDatasetMethods, getExport, listDatasets } from "./api";
export { datasetsQuery, useDataset, useDatasetMethods, useDatasets } from "./queries";
export { useAllDatasets } from "./useAllDatasets";
export { filterDatasets } from "./basesModel";
export { parseDatasetId } from "./detailModel";
export { DatasetsLoadingRows, DatasetsTable, SelectCompaniesLink } from "./DatasetsTable";
export { DatasetSummaryCard } from "./DatasetSummaryCard";
export { DatasetMethodsCard } from "./DatasetMethodsCard";
export { DatasetCompaniesCard } from "./DatasetCompaniesCard";
export { ExportMenu } from "./export/ExportMenu";
export { ExportNotice, ExportStatusLine } from "./export/ExportNotice";
export { useDatasetExport, usePlacesExport } from "./export/useExport";
