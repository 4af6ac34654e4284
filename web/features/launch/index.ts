// The launch dialog: it starts a lookup on a dataset from any page.
export { LaunchProvider } from "./LaunchProvider";
export { createCampaign, getCampaign, previewCampaign } from "./api";
