// @vitest-environment node
import { describe, expect, it } from "vitest";
import { callerInviteText, parseTelegramUsername, phoneToE164 } from "./staffRules";

describe("parseTelegramUsername", () => {
  it.each([
    ["@Ivan_Demo", "ivan_demo"],
    ["  lerva_demo  ", "lerva_demo"],
    ["t.me/lerva_demo", "lerva_demo"],
    ["https://www.T.me/lerva_demo/", "lerva_demo"],
    ["https://telegram.me/%40lerva_demo", "lerva_demo"],
    ["http://telegram.dog/lerva_demo", "lerva_demo"],
    ["tg://resolve?domain=Lerva_Demo", "lerva_demo"],
    ["TG://RESOLVE/?domain=lerva_demo", "lerva_demo"],
  ])("reads %j as %j", (typed, name) => {
    expect(parseTelegramUsername(typed)).toBe(name);
  });

  it.each([
    ["", "empty"],
    ["ab", "too short"],
    ["9abc", "starts with a digit"],
    ["a".repeat(33), "too long"],
    ["lerva demo", "inner blank"],
    ["имя_демо", "not Latin"],
    ["tg://resolve?domain=one_name&domain=two_name", "two domain values"],
    ["tg://user?domain=lerva_demo", "tg link to another host"],
    ["tg://resolve/path?domain=lerva_demo", "tg link with a path"],
    ["https://t.me/lerva_demo/extra", "two path segments"],
    ["https://t.me/", "no path segment"],
    ["https://example.org/lerva_demo", "another host"],
    ["ftp://t.me/lerva_demo", "another scheme"],
    ["https://t.me/%E0%A4%A", "broken escape"],
    ["https://t.me:badport/lerva_demo", "unreadable link"],
  ])("refuses %j (%s)", (typed) => {
    expect(parseTelegramUsername(typed)).toBeNull();
  });
});

describe("phoneToE164", () => {
  it.each([
    ["8 (900) 012-34-56", "+79000123456"],
    ["+7 900 012 34 56", "+79000123456"],
    ["9000123456", "+79000123456"],
    ["4950012345", "+74950012345"],
    ["5000123456", null],
    ["123", null],
    ["+1 900 012 34 56 7", null],
  ])("%j gives %j", (typed, e164) => {
    expect(phoneToE164(typed)).toBe(e164);
  });
});

describe("callerInviteText", () => {
  it("greets by name only when there is a name that is not a handle", () => {
    const link = "https://t.me/tesmara_demo_bot?start=abc";
    expect(callerInviteText(link, " Вера ")).toBe(
      [
        "Здравствуйте, Вера! Номера для обзвона — в нашем Telegram-боте.",
        `Откройте ссылку и нажмите «Старт»: ${link}`,
        "Ссылка личная — не пересылайте её.",
      ].join("\n"),
    );
    expect(callerInviteText(link, "@vera_demo").split("\n")[0]).toBe("Здравствуйте! Номера для обзвона — в нашем Telegram-боте.");
    expect(callerInviteText(link, null).split("\n")[0]).toBe("Здравствуйте! Номера для обзвона — в нашем Telegram-боте.");
  });
});
