// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  accessKeyHint,
  extractAccessKey,
  invitationText,
  isAccessKey,
  issuedText,
  keyPrefixLabel,
  lastSeenText,
  revokedText,
  roleLabel,
  signInErrorText,
} from "./accessKey";
import { ApiError } from "./apiError";

const key = `akv_${"A1b2C3d4E5".repeat(4)}xYz789`;
const other = `akv_${"Z9y8X7w6V5".repeat(4)}QqRr00`;

describe("access keys", () => {
  it("has the form akv_ and 46 ASCII letters and digits", () => {
    expect(key).toHaveLength(50);
    expect(isAccessKey(key)).toBe(true);
    expect(isAccessKey(` ${key}`)).toBe(false);
    expect(isAccessKey(`${key}1`)).toBe(false);
    expect(isAccessKey(key.slice(0, 49))).toBe(false);
    expect(isAccessKey(`${key.slice(0, 49)}_`)).toBe(false);
    expect(isAccessKey(`${key.slice(0, 49)}ж`)).toBe(false);
  });

  it.each([
    ["the key itself", key, key],
    ["an invitation", invitationText(key), key],
    ["the same key twice", `${key}\nещё раз: ${key}`, key],
    ["two different keys: the text without blanks", `${key} ${other}`, `${key}${other}`],
    ["a key glued to a letter before it", `x${key}`, `x${key}`],
    ["a key glued to an underscore before it", `_${key}`, `_${key}`],
    ["a key glued to a Cyrillic letter after it", `${key}ж`, `${key}ж`],
    ["a key followed by punctuation", `«${key}».`, key],
    ["a key broken by blanks and invisible characters", `${key.slice(0, 20)} \u200b${key.slice(20, 30)}\ufeff\n${key.slice(30)}`, key],
    ["nothing key-shaped", " abc def ", "abcdef"],
  ])("extracts from %s", (_, pasted, extracted) => {
    expect(extractAccessKey(pasted)).toBe(extracted);
  });

  it.each<[string, string | null]>([
    ["", null],
    ["   ", null],
    [key, null],
    [`Ваш ключ: ${key}`, null],
    ["akv_abc", "В ключе 7 знаков из 50 — похоже, он скопировался не целиком"],
    [key.slice(0, 41), "В ключе 41 знак из 50 — похоже, он скопировался не целиком"],
    [key.slice(0, 44), "В ключе 44 знака из 50 — похоже, он скопировался не целиком"],
    [`${key}Z`, "В ключе лишние знаки — проверьте, что скопировали только его"],
    ["akv_abc-def", "В ключе лишние знаки — проверьте, что скопировали только его"],
    ["secret", "Обычно ключ начинается с akv_ и состоит из 50 латинских букв и цифр"],
  ])("hint for %j", (text, hint) => {
    expect(accessKeyHint(text)).toBe(hint);
  });
});

describe("signInErrorText", () => {
  it.each<[unknown, string]>([
    [new ApiError(401, "Invalid bearer token", "unauthorized"), "Ключ не подошёл — проверьте, что скопировали его целиком"],
    [new ApiError(429, "slow down"), "Слишком много неудачных попыток — подождите десять минут и попробуйте снова"],
    [new ApiError(0, "timed out", "timeout"), "Сервер отвечает слишком долго"],
    [new ApiError(0, "native_only", "native_only"), "Войти можно только в приложении"],
    [new ApiError(0, "connect failed", "offline"), "Нет связи с сервером"],
    [new ApiError(500, "boom"), "Сервер ответил ошибкой"],
    ["  Ключ не сохранён в связке ключей  ", "Ключ не сохранён в связке ключей"],
    [new Error("x"), "Не получилось войти"],
    ["", "Не получилось войти"],
  ])("%s → %j", (failure, text) => {
    expect(signInErrorText(failure)).toBe(text);
  });
});

describe("key texts", () => {
  it.each([
    [{ role: "member", legacy: false }, "Доступ по ключу"],
    [{ role: "member", legacy: true }, "Доступ по ключу"],
    [{ role: "owner", legacy: true, name: "Владелец" }, "Прежний общий ключ"],
    [{ role: "owner", legacy: true, name: "Анна" }, "Владелец · прежний общий ключ"],
    [{ role: "owner", legacy: false, name: "Владелец" }, "Владелец"],
  ])("roleLabel %j → %j", (holder, label) => {
    expect(roleLabel(holder)).toBe(label);
  });

  it("marks a prefix as cut", () => {
    expect(keyPrefixLabel("akv_7Hq2")).toBe("akv_7Hq2…");
  });

  const now = new Date(2025, 2, 5, 14, 7);
  const ago = (minutes: number) => new Date(now.getTime() - minutes * 60000);

  it.each([
    [null, "ещё не входил"],
    [ago(9.4), "был в приложении только что"],
    [ago(10), "был в приложении 10 мин назад"],
    [ago(59), "был в приложении 59 мин назад"],
    [new Date(2025, 2, 5, 9, 5), "был в приложении сегодня в 09:05"],
    [new Date(2025, 2, 4, 23, 50), "был в приложении вчера в 23:50"],
    [new Date(2025, 1, 20, 10, 0), "был в приложении 20 февраля"],
    [new Date(2024, 11, 31, 10, 0), "был в приложении 31 декабря 2024"],
  ])("lastSeenText %s → %j", (moment, text) => {
    expect(lastSeenText(moment, now)).toBe(text);
  });

  it("dates issuing and revoking", () => {
    expect(issuedText(new Date(2025, 0, 9), now)).toBe("выдан 9 января");
    expect(issuedText(new Date(2023, 0, 9), now)).toBe("выдан 9 января 2023");
    expect(issuedText(null, now)).toBe("выдан");
    expect(revokedText("2025-03-01T12:00:00", now)).toBe("отключён 1 марта");
  });

  it("builds the invitation around the key in nine lines", () => {
    const lines = invitationText(key).split("\n");
    expect(lines).toHaveLength(9);
    expect(lines[0]).toBe("Здравствуйте! Вот доступ к приложению Tesmara.");
    expect(lines[1]).toBe("");
    expect(lines[2]).toMatch(/^1\. Откройте \S+ и скачайте приложение\.$/);
    expect(lines[3]).toMatch(/^2\. /);
    expect(lines[4]).toMatch(/^3\. Первый запуск\. .* Это нужно один раз\.$/);
    expect(lines.slice(5)).toEqual([
      "4. Вставьте в приложение ключ доступа:",
      key,
      "",
      "Ключ личный — не пересылайте его никому. Обновления приложение ставит само.",
    ]);
  });
});
