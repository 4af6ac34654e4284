// @vitest-environment node
import { describe, expect, it } from "vitest";
import { canOpenOutside, chatLinks, companyCardUrl, hostOf, messengerLink, siteRoot } from "./externalLinks";

describe("hostOf and siteRoot", () => {
  it.each([
    ["https://www.school.example/", "school.example"],
    ["http://school.example:8080/a", "school.example:8080"],
    ["не адрес", "не адрес"],
    [null, ""],
  ])("host of %j is %j", (address, host) => {
    expect(hostOf(address)).toBe(host);
  });

  it.each([
    ["https://school.example/", "https://school.example/"],
    ["http://school.example", "http://school.example/"],
    ["https://school.example/about", null],
    ["https://school.example/?a=1", null],
    ["https://school.example/#top", null],
    ["https://school.example:8443/", null],
    ["https://user@school.example/", null],
    ["ftp://school.example/", null],
    ["javascript:alert(1)", null],
    ["", null],
  ])("site root of %j is %j", (address, root) => {
    expect(siteRoot(address)).toBe(root);
  });
});

describe("companyCardUrl", () => {
  it.each([
    ["7701234567", "https://www.rusprofile.ru/profile/7701234567"],
    ["770123456789", "https://www.rusprofile.ru/profile/770123456789"],
    ["77012345678", null],
    ["77012345a7", null],
    [null, null],
  ])("%j → %j", (inn, url) => {
    expect(companyCardUrl(inn)).toBe(url);
  });
});

describe("messengerLink", () => {
  it.each([
    ["https://wa.me/79001234567", true],
    ["https://wa.me/+79001234567", false],
    ["https://t.me/+79001234567", true],
    ["https://t.me/+790012345", false],
    ["https://max.ru/+79001234567", true],
    ["https://max.ru/79001234567", false],
    ["https://t.me/ab_c", true],
    ["https://t.me/abc", false],
    ["https://t.me/1abc", false],
    ["https://t.me/ab_c/extra", false],
    ["viber://chat?number=%2B790012345678901", true],
    ["viber://chat?number=%2B7900123456789012", false],
    ["http://wa.me/79001234567", false],
  ])("%s → %s", (address, allowed) => {
    expect(messengerLink(address)).toBe(allowed ? address : null);
  });
});

describe("chatLinks", () => {
  it.each([
    ["+7 900 123-45-67", "79001234567"],
    ["8 (900) 123-45-67", "79001234567"],
  ])("%s opens chats with %s", (value, digits) => {
    expect(chatLinks(value)).toEqual({ whatsapp: `https://wa.me/${digits}`, telegram: `https://t.me/+${digits}` });
  });

  it("gives nothing for a number that is not 11 digits", () => {
    expect(chatLinks("123-45-67")).toBeNull();
  });
});

describe("canOpenOutside", () => {
  it.each([
    ["https://yandex.ru/maps/org/a/1/", true],
    ["http://school.example/", true],
    ["viber://chat?number=%2B79001234567", true],
    ["viber://chat?number=x", false],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["data:text/html,hi", false],
    ["tg://resolve?domain=x", false],
  ])("%s → %s", (address, allowed) => {
    expect(canOpenOutside(address)).toBe(allowed);
  });
});
