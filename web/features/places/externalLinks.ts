// Addresses of places and people outside the program, and which of them a
// page may open.

import { openExternalLink } from "../../lib/apiEndpoints";
import { linkHosts } from "../../lib/linkHosts";

function parse(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

// The host without a leading "www."; the text itself when it is not an address.
export function hostOf(address: string | null | undefined): string {
  if (!address) return "";
  const url = parse(address);
  if (!url || url.host === "") return address;
  return url.host.replace(/^www\./, "");
}

// A site's front page and nothing more: no port, path, query or fragment.
export function siteRoot(address: string | null | undefined): string | null {
  if (!address) return null;
  const url = parse(address.trim());
  if (!url || (url.protocol !== "http:" && url.protocol !== "https:")) return null;
  const root = `${url.protocol}//${url.hostname}/`;
  return url.href === root ? root : null;
}

export const companyCardTitle = "Карточка компании в Saby — руководитель, учредители, выручка, суды";

export function companyCardUrl(inn: string | null | undefined): string | null {
  if (!inn || !/^(\d{10}|\d{12})$/.test(inn)) return null;
  return `https://${linkHosts.registry[0]}/profile/${inn}`;
}

const escapeHost = (host: string) => host.replace(/[.]/g, "\\.");

const messengerForms: readonly RegExp[] = [
  new RegExp(`^https://${escapeHost(linkHosts.whatsapp)}/\\d{10,15}$`),
  new RegExp(`^https://${escapeHost(linkHosts.telegram)}/\\+\\d{10,15}$`),
  new RegExp(`^https://${escapeHost(linkHosts.max)}/\\+\\d{10,15}$`),
  new RegExp(`^https://${escapeHost(linkHosts.telegram)}/[A-Za-z][A-Za-z0-9_]{3,31}$`),
  /^viber:\/\/chat\?number=%2B\d{10,15}$/,
];

// A messenger address of a form the program opens, else null.
export function messengerLink(address: string | null | undefined): string | null {
  if (!address) return null;
  return messengerForms.some((form) => form.test(address)) ? address : null;
}

// Chat links for a Russian mobile number of 11 digits; a leading 8 is read
// as 7, the way numbers are shown.
export function chatLinks(value: string): { whatsapp: string; telegram: string } | null {
  const digits = value.replace(/\D/g, "");
  if (digits.length !== 11) return null;
  const international = digits.startsWith("8") ? `7${digits.slice(1)}` : digits;
  return {
    whatsapp: `https://${linkHosts.whatsapp}/${international}`,
    telegram: `https://${linkHosts.telegram}/+${international}`,
  };
}

// Web pages and the messenger chats above; any other scheme a server might
// send (file, javascript, data, custom handlers) is not opened.
export function canOpenOutside(address: string): boolean {
  const url = parse(address);
  if (url && (url.protocol === "http:" || url.protocol === "https:")) return true;
  return messengerLink(address) !== null;
}

export class RefusedLinkError extends Error {
  override name = "RefusedLinkError";
}

export async function openOutside(address: string): Promise<void> {
  if (!canOpenOutside(address)) throw new RefusedLinkError(address);
  await openExternalLink(address);
}
