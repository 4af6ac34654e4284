// The schema of every record the interface reads, one file per area (their
// common pieces in base.ts), and the check of an answer against its record.
// Only the schemas of whole answers and the checks are exported here: every
// schema exported is a record name that getAs/postAs/shellAs accept.

export * from "./account";
export * from "./registry";
export * from "./datasets";
export * from "./runState";
export * from "./reviews";
export * from "./importsExports";
export * from "./places";
export * from "./staff";
export * from "./answers";
