// The error vocabulary of every server call and shell command. It lives apart
// from the bridge and the API client so that neither imports the other.

// One row of the user-sentence table: the first matching row wins.
interface MessageRule {
  matches(status: number, probe: string, code: string | null): boolean;
  sentence: string;
}

// An answer came but not in the shape of its record. Such a failure carries
// status 200 (an answer did come) and this code.
export const badAnswerCode = "bad_answer";
export const badAnswerText = "Сервер ответил непонятно — попробуйте ещё раз";

const has =
  (...markers: string[]) =>
  (probe: string) =>
    markers.some((m) => probe.includes(m));

const messageRules: readonly MessageRule[] = [
  { matches: (s, _, code) => s >= 200 && s <= 299 && code === badAnswerCode, sentence: badAnswerText },
  { matches: (s, p) => s === 0 && p.includes("cancelled"), sentence: "Запрос отменён" },
  { matches: (s, p) => s === 0 && p.includes("timeout"), sentence: "Сервер отвечает медленно" },
  { matches: (s) => s === 0, sentence: "Нет связи с сервером" },
  { matches: (s) => s === 401, sentence: "Сервер не принял ключ доступа" },
  { matches: (s) => s === 403, sentence: "Нет прав на это действие" },
  { matches: (s) => s === 404, sentence: "Не найдено" },
  { matches: (_, p) => has("large_launch_confirmation_required")(p), sentence: "Большой запуск: нужно подтверждение" },
  { matches: (_, p) => has("queue is empty")(p), sentence: "Очередь пуста — сначала добавьте компании" },
  { matches: (_, p) => has("dataset is not ready", "not ready")(p), sentence: "База ещё собирается" },
  { matches: (_, p) => has("handler is unavailable: places")(p), sentence: "Гео сбор не включён на сервере" },
  {
    matches: (_, p) => has("handler is unavailable")(p),
    sentence: "Сервер сейчас перезапускается — попробуйте через минуту",
  },
  { matches: (_, p) => has("method is disabled", "method_disabled")(p), sentence: "Метод выключен на сервере" },
  { matches: (_, p) => has("disk", "free_space", "free-space")(p), sentence: "На сервере мало места" },
  { matches: (s, p) => s === 409 && has("target", "цел")(p), sentence: "Такой сбор уже есть" },
  { matches: (s) => s === 409, sentence: "Сейчас это сделать нельзя" },
  { matches: (s) => s === 422, sentence: "Сервер не принял запрос" },
  { matches: (s) => s >= 500, sentence: "Сервер ответил ошибкой" },
];

// The Russian sentence shown for a failed call. Text markers count whatever
// the status, so a 500 that mentions the disk still says the disk is full.
export function humanMessage(status: number, detail: string, code: string | null): string {
  const probe = `${code ?? ""} ${detail}`.toLowerCase();
  return messageRules.find((rule) => rule.matches(status, probe, code))?.sentence ?? "Что-то пошло не так";
}

// The one error type of every server call and shell command. Status 0 means no
// HTTP answer came (offline, time-out, cancelled, a failed shell command).
export class ApiError extends Error {
  override name = "ApiError";
  readonly status: number;
  readonly code: string | null;
  readonly detail: string;

  constructor(status: number, detail: string, code: string | null = null) {
    super(humanMessage(status, detail, code));
    this.status = status;
    this.detail = detail;
    this.code = code;
  }

  get offline(): boolean {
    return this.status === 0;
  }

  get slow(): boolean {
    return this.status === 0 && this.code === "timeout";
  }

  get cancelled(): boolean {
    return this.status === 0 && this.code === "cancelled";
  }

  get badAnswer(): boolean {
    return this.status >= 200 && this.status <= 299 && this.code === badAnswerCode;
  }
}

// The failure of an answer that does not fit its record; `detail` says where.
export function badAnswerError(detail: string): ApiError {
  return new ApiError(200, detail, badAnswerCode);
}

// An answer refused for its size alone: a body or a list longer than any the
// interface reads. It reads as any answer of the wrong shape, but asking again
// would cost the same megabytes again for the same refusal.
class TooLargeAnswerError extends ApiError {}

export function tooLargeAnswerError(detail: string): ApiError {
  return new TooLargeAnswerError(200, detail, badAnswerCode);
}

export const isTooLargeAnswer = (error: unknown): boolean => error instanceof TooLargeAnswerError;

// A failure found on this side whose message is already the sentence to show.
export class HumanError extends Error {
  override name = "HumanError";
}

export const nativeOnlyText = "Это работает только в приложении";

// The user text of anything thrown. An ordinary error object carries a
// developer's message, so it gives the fallback instead.
export function errorText(failure: unknown, fallback = "Не получилось"): string {
  if (typeof failure === "string") {
    const text = failure.trim();
    return text === "" ? fallback : text;
  }
  if (failure instanceof HumanError) return failure.message;
  if (failure instanceof ApiError) return failure.code === "native_only" ? nativeOnlyText : failure.message;
  return fallback;
}

// How a failed call ended, as the connection's state tells it. Anything
// thrown that is not an ApiError came from the network layer itself (fetch's
// own TypeError), so it counts as no connection.
export type ConnectionKind = "slow" | "offline" | "error";

export function connectionKind(error: unknown): ConnectionKind {
  if (!(error instanceof ApiError)) return "offline";
  if (error.slow) return "slow";
  if (error.offline) return "offline";
  return "error";
}

// The title of a view that failed to load and has nothing to show: a slow
// server and a lost connection say so, an answer of the wrong shape says so;
// any other server failure reads its own sentence ("Сервер ответил ошибкой")
// or, for a view that names only its own (`ownSentence: false`), the fallback.
// A program error has no sentence for the user: it gets the fallback.
export function failureTitle(error: unknown, fallback: string, { ownSentence = true } = {}): string {
  if (!(error instanceof ApiError)) return errorText(error, fallback);
  if (error.slow) return "Сервер отвечает медленно";
  if (error.offline) return "Нет связи с сервером";
  return ownSentence || error.badAnswer ? errorText(error, fallback) : fallback;
}

// No answer at all, or the server itself failed: worth waiting and asking again.
export function isServerTrouble(failure: unknown): boolean {
  return failure instanceof ApiError && (failure.offline || failure.status >= 500);
}
