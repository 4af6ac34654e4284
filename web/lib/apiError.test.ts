// @vitest-environment node
import { describe, expect, it } from "vitest";
import { ApiError, HumanError, errorText, humanMessage, isServerTrouble } from "./apiError";

describe("humanMessage", () => {
  it.each([
    [0, "cancelled", "cancelled", "Запрос отменён"],
    [0, "timed out", "timeout", "Сервер отвечает медленно"],
    [0, "connect failed: refused", "offline", "Нет связи с сервером"],
    // Status 0 wins over every marker.
    [0, "disk full", "offline", "Нет связи с сервером"],
    [401, "Ключ доступа не сохранён в приложении", "token_missing", "Сервер не принял ключ доступа"],
    [403, "Owner access required", "forbidden", "Нет прав на это действие"],
    // The fixed statuses come before the markers.
    [404, "dataset is not ready", null, "Не найдено"],
    [409, "large_launch_confirmation_required: 6200 people exceed 5000", null, "Большой запуск: нужно подтверждение"],
    [409, "x", "large_launch_confirmation_required", "Большой запуск: нужно подтверждение"],
    [409, "Queue is empty", null, "Очередь пуста — сначала добавьте компании"],
    [409, "Dataset is not ready", null, "База ещё собирается"],
    [409, "snapshot not ready yet", null, "База ещё собирается"],
    [503, "handler is unavailable: places", null, "Гео сбор не включён на сервере"],
    [503, "handler is unavailable: telegram", null, "Сервер сейчас перезапускается — попробуйте через минуту"],
    [409, "Method is disabled", null, "Метод выключен на сервере"],
    [409, "", "method_disabled", "Метод выключен на сервере"],
    [500, "no space left on disk", null, "На сервере мало места"],
    [507, "x", "free_space", "На сервере мало места"],
    [409, "free-space low", null, "На сервере мало места"],
    [409, "Places target already exists", "conflict", "Такой сбор уже есть"],
    [409, "такая цель уже есть", null, "Такой сбор уже есть"],
    [409, "Only draft campaigns can be queued", null, "Сейчас это сделать нельзя"],
    [422, "field required", null, "Сервер не принял запрос"],
    [500, "internal server error", null, "Сервер ответил ошибкой"],
    [502, "", null, "Сервер ответил ошибкой"],
    [429, "too many", null, "Что-то пошло не так"],
    [400, "bad", null, "Что-то пошло не так"],
  ])("%i %j %j → %s", (status, detail, code, sentence) => {
    expect(humanMessage(status, detail, code)).toBe(sentence);
  });
});

describe("ApiError", () => {
  it("carries the sentence as its message and the flags of its status and code", () => {
    const slow = new ApiError(0, "timed out", "timeout");
    expect(slow).toMatchObject({ name: "ApiError", message: "Сервер отвечает медленно", offline: true, slow: true, cancelled: false });
    const cancelled = new ApiError(0, "cancelled", "cancelled");
    expect(cancelled).toMatchObject({ offline: true, slow: false, cancelled: true });
    const server = new ApiError(500, "boom");
    expect(server).toMatchObject({ offline: false, slow: false, cancelled: false, code: null, detail: "boom" });
  });
});

describe("errorText", () => {
  it.each<[unknown, string]>([
    ["  Файл получился слишком большим  ", "Файл получился слишком большим"],
    ["   ", "Не получилось"],
    [new HumanError("Слишком много мест для одной выгрузки"), "Слишком много мест для одной выгрузки"],
    [new ApiError(0, "native_only", "native_only"), "Это работает только в приложении"],
    [new ApiError(409, "Places target already exists"), "Такой сбор уже есть"],
    [new Error("TypeError: x is undefined"), "Не получилось"],
    [null, "Не получилось"],
    [42, "Не получилось"],
  ])("%s → %s", (failure, text) => {
    expect(errorText(failure)).toBe(text);
  });

  it("uses the caller's fallback", () => {
    expect(errorText(new Error("x"), "Выйти не получилось")).toBe("Выйти не получилось");
  });
});

describe("isServerTrouble", () => {
  it.each<[unknown, boolean]>([
    [new ApiError(0, "offline", "offline"), true],
    [new ApiError(0, "timeout", "timeout"), true],
    [new ApiError(500, "x"), true],
    [new ApiError(503, "x"), true],
    [new ApiError(499, "x"), false],
    [new ApiError(404, "x"), false],
    [new Error("x"), false],
    ["offline", false],
  ])("%s → %s", (failure, trouble) => {
    expect(isServerTrouble(failure)).toBe(trouble);
  });
});
