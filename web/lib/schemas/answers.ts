import * as v from "valibot";
import { badAnswerError } from "../apiError";
import type { Schema } from "./base";

function issueText(issues: readonly v.BaseIssue<unknown>[]): string {
  const [first] = issues;
  if (!first) return "the answer does not fit its record";
  const at = v.getDotPath(first);
  return `${at ?? "the answer"}: ${first.message}`;
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

// The longest list of rows a paged answer carries: the answer itself, a member
// of it, or a member of a member (the job lists' columns). Rows are not entered.
export function longestPageList(answer: unknown): number {
  if (Array.isArray(answer)) return answer.length;
  if (!isObject(answer)) return 0;
  let longest = 0;
  for (const member of Object.values(answer)) {
    if (Array.isArray(member)) longest = Math.max(longest, member.length);
    else if (isObject(member)) {
      for (const inner of Object.values(member)) {
        if (Array.isArray(inner)) longest = Math.max(longest, inner.length);
      }
    }
  }
  return longest;
}

// The answer as its record, or the one failure of a wrong-shaped answer.
// `call` names the request in the failure's detail. `rowLimit`, the page size
// the request asked for, refuses a longer page before any row is read.
export function answerOf<T>(schema: Schema<T>, answer: unknown, call: string, rowLimit: number | null = null): T {
  if (rowLimit !== null) {
    const rows = longestPageList(answer);
    if (rows > rowLimit) throw badAnswerError(`${call}: ${rows} rows where at most ${rowLimit} were asked`);
  }
  const result = v.safeParse(schema, answer, { abortEarly: true });
  if (!result.success) throw badAnswerError(`${call}: ${issueText(result.issues)}`);
  return result.output;
}

// A shell command's answer as it came, once it fits its record.
export function shellAnswerOf<T>(schema: Schema<T>, answer: unknown, command: string): T {
  if (!v.is(schema, answer)) return answerOf(schema, answer, command);
  return answer as T;
}
