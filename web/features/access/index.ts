// Who may use the application: the owner's list of personal access keys.
export { createAccessKey, listAccessKeys, revokeAccessKey } from "./api";
export { IssueDialog } from "./IssueDialog";
export { KeysTable } from "./KeysTable";
export { useAccessKeys } from "./queries";
