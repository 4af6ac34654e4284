import * as v from "valibot";
import { badAnswerError, tooLargeAnswerError } from "../apiError";
import { isListBoundIssue, type Schema } from "./base";

function issueText(issues: readonly v.BaseIssue<unknown>[]): string {
  const [first] = issues;
  if (!first) return "the answer does not fit its record";
  const at = v.getDotPath(first);
  return `${at ?? "the answer"}: ${first.message}`;
}

// The answer as its record, or the one failure of a wrong-shaped answer.
// `call` names the request in the failure's detail. A page longer than the
// request asked for passes: only a list past the bound is refused, and that
// before any of its rows is read, as too large to ask for again.
export function answerOf<T>(schema: Schema<T>, answer: unknown, call: string): T {
  const result = v.safeParse(schema, answer, { abortEarly: true });
  if (result.success) return result.output;
  const [first] = result.issues;
  const refuse = isListBoundIssue(first) ? tooLargeAnswerError : badAnswerError;
  throw refuse(`${call}: ${issueText(result.issues)}`);
}

// A shell command's answer as it came, once it fits its record.
export function shellAnswerOf<T>(schema: Schema<T>, answer: unknown, command: string): T {
  if (!v.is(schema, answer)) return answerOf(schema, answer, command);
  return answer as T;
}
