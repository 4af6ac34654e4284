import type { Dataset, OverviewDataset } from "../../lib/records";

// The datasets whose name holds the search text, trimmed and case-blind.
export function filterDatasets<T extends Pick<Dataset, "name">>(datasets: readonly T[], search: string): T[] {
  const needle = search.trim().toLocaleLowerCase("ru");
  if (needle === "") return [...datasets];
  return datasets.filter((d) => d.name.toLocaleLowerCase("ru").includes(needle));
}

export type DatasetBadge = "building" | "failed" | "working" | null;

export function datasetBadge(state: Dataset["state"], inWork: number): DatasetBadge {
  if (state === "building") return "building";
  if (state === "failed") return "failed";
  return inWork > 0 ? "working" : null;
}

// What the result cell says without jobs: the overview knows the dataset and
// nothing was launched, or the overview does not know it at all.
export function noJobsText(overviewEntry: OverviewDataset | undefined): string {
  return overviewEntry ? "Не запускали" : "—";
}
