import { ApiError, errorText } from "../../lib/apiError";

const cyrillic = /[А-Яа-яЁё]/;

// A conflict the server explains in Russian is shown in its own words; one it
// does not explain reads as the action's own failure text.
export function staffErrorText(error: unknown, fallback: string): string {
  if (error instanceof ApiError && error.status === 409) return cyrillic.test(error.detail) ? error.detail.trim() : fallback;
  return errorText(error, fallback);
}

// A conflict without a Russian word means the numbers moved under the user.
export function giveErrorText(error: unknown, fallback = "Выдать не получилось"): string {
  if (error instanceof ApiError && error.status === 409 && !cyrillic.test(error.detail)) {
    return "Выдать не получилось — цифры изменились, проверьте ещё раз";
  }
  return staffErrorText(error, fallback);
}
