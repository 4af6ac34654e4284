import { getAs, pathSegment, postAs } from "../../lib/apiEndpoints";

// The import's endpoints: its runs, a check of a staged file and applying a
// checked run. Picking and staging the file are shell commands (lib).

export const listImports = (limit = 50) => getAs("importRuns", "/imports", { limit });

export interface StagedImport {
  source_code: string;
  staging_object_id: string;
  file_name: string;
  file_hash: string;
}

export const dryRunImport = (staged: StagedImport) =>
  postAs(
    "importStarted",
    "/imports/dry-run",
    {
      source_code: staged.source_code,
      staging_object_id: staged.staging_object_id,
      file_name: staged.file_name,
      file_hash: staged.file_hash,
    },
    { timeoutMs: 60000 },
  );

export const applyImport = (previewRunId: number, decisionFingerprint: string) =>
  postAs(
    "importStarted",
    "/imports/apply",
    { preview_run_id: previewRunId, decision_fingerprint: decisionFingerprint, confirmation: "APPLY" },
    { timeoutMs: 60000 },
  );

export const getImport = (id: number) => getAs("importRun", `/imports/${pathSegment(id)}`);
