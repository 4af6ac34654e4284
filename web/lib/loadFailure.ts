import { ApiError } from "./apiError";

// The title of a list or card that failed to load and has nothing to show:
// a slow server and a lost connection say so, anything else gets the view's
// own sentence. An answer of the wrong shape says so too.
export function loadFailureTitle(error: unknown, fallback: string): string {
  if (error instanceof ApiError && error.badAnswer) return error.message;
  if (error instanceof ApiError && error.slow) return "Сервер отвечает медленно";
  if (error instanceof ApiError && error.offline) return "Нет связи с сервером";
  return fallback;
}
