import { describe, expect, it } from "vitest";
import { ApiError } from "../../lib/apiError";
import { canRevoke, holderName, revokeFailureText } from "./accessModel";

describe("access keys", () => {
  it.each([
    ["  Анна   Петрова  ", "Анна Петрова"],
    ["\tИван\u00a0 Сидоров\n", "Иван Сидоров"],
    ["   ", ""],
  ])("name %j is sent as %j", (typed, sent) => {
    expect(holderName(typed)).toBe(sent);
  });

  it.each([
    [{ role: "member", revoked_at: null }, true],
    [{ role: "owner", revoked_at: null }, false],
    [{ role: "member", revoked_at: "2026-01-01T00:00:00Z" }, false],
  ])("%j can be switched off: %s", (key, expected) => {
    expect(canRevoke(key)).toBe(expected);
  });

  it.each([
    [new ApiError(409, "Owner keys cannot be revoked from the app"), "Ключ владельца отключить нельзя"],
    [new ApiError(0, "offline", "offline"), "Нет связи с сервером"],
    [new Error("boom"), "Ключ не отключился"],
  ])("a revoke failure %s reads %s", (failure, text) => {
    expect(revokeFailureText(failure)).toBe(text);
  });
});
