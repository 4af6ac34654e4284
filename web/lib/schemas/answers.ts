import * as v from "valibot";
import { badAnswerError } from "../apiError";
import type { Schema } from "./base";

function issueText(issues: readonly v.BaseIssue<unknown>[]): string {
  const [first] = issues;
  if (!first) return "the answer does not fit its record";
  const at = v.getDotPath(first);
  return `${at ?? "the answer"}: ${first.message}`;
}

// The answer as its record, or the one failure of a wrong-shaped answer.
// `call` names the request in the failure's detail.
export function answerOf<T>(schema: Schema<T>, answer: unknown, call: string): T {
  const result = v.safeParse(schema, answer, { abortEarly: true });
  if (!result.success) throw badAnswerError(`${call}: ${issueText(result.issues)}`);
  return result.output;
}

// A shell command's answer as it came, once it fits its record.
export function shellAnswerOf<T>(schema: Schema<T>, answer: unknown, command: string): T {
  if (!v.is(schema, answer)) return answerOf(schema, answer, command);
  return answer as T;
}
