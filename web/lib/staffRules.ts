// Rules of what a person types for a caller, and the invite text: the staff
// pages and the demo server follow the same ones.

import { linkHosts } from "./linkHosts";

// The most numbers one give may hand out; named in the "too many" texts.
export const maxNumbersPerGive = 5000;

// Telegram's public profile-link hosts, without "www."; the first is the short
// link host of the build's link settings, the one chat links use too.
export const telegramProfileHosts: readonly string[] = [linkHosts.telegram.toLowerCase(), "telegram.me", "telegram.dog"];

const userNamePattern = /^[a-z][a-z0-9_]{3,31}$/;

const withoutAt = (text: string) => (text.startsWith("@") ? text.slice(1) : text);

function nameFromLink(text: string): string | null {
  let url: URL;
  try {
    url = new URL(text.includes("://") ? text : `https://${text}`);
  } catch {
    return null;
  }
  if (url.protocol === "tg:") {
    if (url.hostname.toLowerCase() !== "resolve") return null;
    if (url.pathname !== "" && url.pathname !== "/") return null;
    const domains = url.searchParams.getAll("domain");
    return domains.length === 1 ? (domains[0] ?? null) : null;
  }
  if (url.protocol === "http:" || url.protocol === "https:") {
    const host = url.hostname.toLowerCase().replace(/^www\./, "");
    if (!telegramProfileHosts.includes(host)) return null;
    const segments = url.pathname.split("/").filter((segment) => segment !== "");
    if (segments.length !== 1) return null;
    try {
      return withoutAt(decodeURIComponent(segments[0] ?? ""));
    } catch {
      return null;
    }
  }
  return null;
}

// A Telegram user name from what a person typed or pasted: "@name", "name",
// a profile link or a "tg://resolve" link. Lower case, or null when it is none.
export function parseTelegramUsername(typed: string): string | null {
  const text = typed.trim();
  if (text === "" || /\s/.test(text)) return null;
  const name = text.includes("/") || text.includes(":") ? nameFromLink(text) : withoutAt(text);
  if (name === null) return null;
  const lowered = name.toLowerCase();
  return userNamePattern.test(lowered) ? lowered : null;
}

// "+7" and ten digits for a Russian number written any way, else null.
export function phoneToE164(typed: string): string | null {
  const digits = typed.replace(/\D/g, "");
  if (digits.length === 11 && (digits[0] === "7" || digits[0] === "8")) return `+7${digits.slice(1)}`;
  if (digits.length === 10 && "3489".includes(digits[0] ?? "")) return `+7${digits}`;
  return null;
}

// The message an owner sends a new caller with the bot link.
export function callerInviteText(link: string, name: string | null | undefined): string {
  const trimmed = name?.trim() ?? "";
  const greeting = trimmed !== "" && !trimmed.startsWith("@") ? `, ${trimmed}` : "";
  return [
    `Здравствуйте${greeting}! Номера для обзвона — в нашем Telegram-боте.`,
    `Откройте ссылку и нажмите «Старт»: ${link}`,
    "Ссылка личная — не пересылайте её.",
  ].join("\n");
}
