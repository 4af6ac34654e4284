import { getAs, pathSegment, postAs } from "../../lib/apiEndpoints";
import type { DatasetFilter, ExportFormat } from "../../lib/records";

const isEmptyFilterValue = (value: unknown) =>
  value === null || value === undefined || value === "" || (Array.isArray(value) && value.length === 0);

// The dataset filter without its empty members; OKVED codes without a mode
// mean the main activity.
export function compactFilter(filter: DatasetFilter): DatasetFilter {
  const compact: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(filter)) {
    if (!isEmptyFilterValue(value)) compact[name] = value;
  }
  if ("okved" in compact && !("okved_mode" in compact)) compact.okved_mode = "main";
  return compact;
}

export const createDatasetFromFilter = (name: string, filter: DatasetFilter, idempotencyKey: string) =>
  postAs(
    "datasetBuild",
    "/datasets/from-filter",
    { name, description: null, filter: compactFilter(filter) },
    { idempotencyKey, timeoutMs: 60000 },
  );

export const listDatasets = (cursor: string | null = null, limit = 50) => getAs("datasetPage", "/datasets", { cursor, limit });

export const getDataset = (id: number) => getAs("dataset", `/datasets/${pathSegment(id)}`);

export const getDatasetMethods = (id: number) => getAs("datasetMethods", `/datasets/${pathSegment(id)}/methods`);

export const createExport = (format: ExportFormat, datasetId: number | null) =>
  postAs("taskAccepted", "/exports", { format, dataset_id: datasetId });

export const getExport = (taskId: string | number) => getAs("exportTask", `/exports/${pathSegment(taskId)}`);
