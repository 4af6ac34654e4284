import * as v from "valibot";
import { distinctRows, idMember } from "../distinctRows";
import type { Campaign, CursorPage, LookupMethod, MethodCounters } from "../records";

// The schema of every record the interface reads, each typed against its
// record so that the two cannot part. Objects let any further fields through;
// what a page computes with is held to its type: lists are lists, rows are
// objects, texts are texts, counts are numbers. A member the record allows
// to be null may also be left out, and then reads as null.

export type Schema<T> = v.GenericSchema<unknown, T>;

// Any list of an answer, unpaged or a page (even one longer than the request
// asked for), holds at most this many rows; a longer one is refused before a
// single row is read. The
// longest such lists are a dataset's pack of at most 5000 leads, the cities
// (about 1100) and the places targets (cities by business types the owner adds
// one by one); the server's own pages are of 50 to 200.
export const listBound = 5000;

// A text, kept whole: what is drawn of it is bounded where it is drawn
// (lib/jsx), so what the user copies, saves or sends back is what came.
export const text = v.string();
export const count = v.number();
export const flag = v.boolean();
// A member the interface passes on without reading; it may be left out.
export const anything = v.optional(v.unknown()) as Schema<unknown>;

export const orNull = <T>(schema: Schema<T>) => v.nullish(schema, null);
export const textOrNull = orNull(text);
export const countOrNull = orNull(count);
export const flagOrNull = orNull(flag);

// A closed set of the server's codes. A code outside the set still passes:
// the pages give an unknown code a neutral label instead of failing the page.
export const code = <T extends string>(): Schema<T> => text as Schema<string> as Schema<T>;

// Ids the server may give as numbers or texts.
export const idOrText = v.union([count, text]);
// A decimal text; a few fields may come as plain numbers, the places' money among them.
export const decimalOrNumber = v.union([text, count]);
export const money = decimalOrNumber;
export const moneyOrNull = orNull(money);
export const countsByName = v.record(text, count);

// The length checks of lists, so that a list refused for its length alone is told apart.
const lengthChecks = new WeakSet<object>();

function isShortList(most: number): (value: unknown) => boolean {
  const check = (value: unknown) => !Array.isArray(value) || value.length <= most;
  lengthChecks.add(check);
  return check;
}

// The issue of a list longer than its bound.
export const isListBoundIssue = (issue: v.BaseIssue<unknown>): boolean =>
  issue.type === "check" && typeof issue.requirement === "function" && lengthChecks.has(issue.requirement);

// A list of rows, its length checked before its rows are. A page longer than
// the request asked for is read all the same: only the bound refuses a list.
// Rows that carry an id (`id`, or the member named in `distinctBy`) are read
// once each: a repeated id keeps its first place and its last copy, so that
// every list drawn and every count of its rows holds each row once.
export const listOf = <T>(
  row: Schema<T>,
  options: { most?: number; distinctBy?: T extends object ? keyof T & string : never } = {},
): Schema<T[]> => {
  const { most = listBound } = options;
  const idOf = idMember(options.distinctBy ?? "id");
  return v.pipe(
    v.unknown(),
    v.check(isShortList(most), `a list of at most ${most} rows`),
    v.array(row),
    v.transform((rows) => distinctRows(rows, idOf)),
  );
};

// A count that the pages read as a number or a numeric text, anything else,
// a missing one included, as 0.
const numberOrZero = (value: unknown): number => {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : 0;
};
export const looseCount = v.optional(v.pipe(v.unknown(), v.transform(numberOrZero)), 0);

export const rec = v.looseObject;

// Null or left out on the last page.
export const nextCursor = orNull(text);

export const cursorPage = <T>(row: Schema<T>): Schema<CursorPage<T>> =>
  rec({ items: listOf(row), next_cursor: nextCursor, total: v.optional(v.nullable(count)) });

export const itemsOf = <T>(row: Schema<T>, options?: Parameters<typeof listOf<T>>[1]): Schema<{ items: T[] }> =>
  rec({ items: listOf(row, options) });

// Codes and counters that several areas read.

export const methodCode = code<LookupMethod["code"]>();

export const campaignState = code<Campaign["state"]>();

// A method's job counters, as a dataset's methods and the methods list give them.
export const counterEntries = {
  queue_count: looseCount,
  running_count: looseCount,
  answered_count: looseCount,
  processing_count: looseCount,
  found_count: looseCount,
  review_count: looseCount,
  no_data_count: looseCount,
  error_count: looseCount,
} satisfies Record<keyof MethodCounters, Schema<number>>;
