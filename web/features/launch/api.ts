import { postAs, getAs, pathSegment } from "../../lib/apiEndpoints";
import type { MethodCode } from "../../lib/records";

// The launch dialog's endpoints: a launch's preview, its draft and the draft's
// state. Queueing, pausing and cancelling are shared with the method pages and
// stay with the run-state queries.

export const previewCampaign = (datasetId: number, methodCode: MethodCode) =>
  postAs(
    "campaignPreview",
    "/campaigns/preview",
    { dataset_id: datasetId, method_code: methodCode, skip_found_elsewhere: true },
    { timeoutMs: 90000 },
  );

export const createCampaign = (name: string, datasetId: number, methodCode: MethodCode) =>
  postAs(
    "campaign",
    "/campaigns",
    { name, dataset_id: datasetId, method_code: methodCode, skip_found_elsewhere: true },
    { timeoutMs: 90000 },
  );

export const getCampaign = (id: number) => getAs("campaign", `/campaigns/${pathSegment(id)}`);
