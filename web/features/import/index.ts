// Loading a file into the base: the steps of one load and the history of all.
export { applyImport, dryRunImport, getImport, listImports, type StagedImport } from "./api";
export { activeStepNumber, confirmApplyText } from "./importMachine";
export { ImportHistory } from "./ImportHistory";
export { ImportStepContent, ImportStepper } from "./ImportSteps";
export { useImportFlow } from "./useImportFlow";
