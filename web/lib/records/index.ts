// The server's JSON records as the interface reads them, with the server's
// field names. The server may send more; only these fields are relied on.
// Times are ISO 8601 texts; money, balances, rates and confidences stay
// decimal texts so that no value is rounded on the way. Every answer is held
// to its record by the schemas of `lib/schemas/`; a closed set of codes names
// the values the server documents, yet another code can still arrive, and
// the pages label it neutrally. Counts that the pages read as "a number or a
// numeric text, else 0" reach them already as numbers.
// One file per area; every record is read through this one.

export type * from "./common";
export type * from "./account";
export type * from "./registry";
export type * from "./datasets";
export type * from "./runState";
export type * from "./reviews";
export type * from "./importsExports";
export type * from "./places";
export type * from "./staff";
