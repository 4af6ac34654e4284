import { describe, expect, it } from "vitest";
import { ApiError } from "../../lib/apiError";
import { giveErrorText, staffErrorText } from "./staffErrors";

describe("staff error texts", () => {
  it.each([
    [new ApiError(409, "  База уже у этого сотрудника "), "База уже у этого сотрудника", "База уже у этого сотрудника"],
    [new ApiError(409, "Pack moved"), "База не передалась", "Выдать не получилось — цифры изменились, проверьте ещё раз"],
    [new ApiError(422, "Неверно"), "Сервер не принял запрос", "Сервер не принял запрос"],
    [new Error("boom"), "База не передалась", "Выдать не получилось"],
  ])("%o", (error, staff, give) => {
    expect(staffErrorText(error, "База не передалась")).toBe(staff);
    expect(giveErrorText(error)).toBe(give);
  });
});
