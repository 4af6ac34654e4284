// Chat links the server sends (WhatsApp, Telegram) are opened only when they
// are plain https links to the messengers' chat hosts; anything else, such as
// a script address, is refused before it reaches the browser or the shell.

// The hosts are the build's link settings, the same ones the shell's link rules
// are compiled from, so a link accepted here is one the shell opens.
import { linkHosts } from "./linkHosts";

export type Messenger = "WhatsApp" | "Telegram";

const telegramSegment = /^(\+\d{10,15}|[A-Za-z][A-Za-z0-9_]{3,31})$/;
const whatsappSegment = /^\d{10,15}$/;

export function isChatLink(text: string | null | undefined, messenger: Messenger): boolean {
  if (!text) return false;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  // Only a link that the parser leaves exactly as it was: nothing normalised away.
  if (url.href !== text || url.protocol !== "https:") return false;
  if (url.username || url.password || url.port || url.search || url.hash) return false;
  const host = messenger === "Telegram" ? linkHosts.telegram : linkHosts.whatsapp;
  if (url.hostname !== host) return false;
  const segments = url.pathname.slice(1).split("/");
  if (segments.length !== 1) return false;
  const segment = segments[0] ?? "";
  return messenger === "Telegram" ? telegramSegment.test(segment) : whatsappSegment.test(segment);
}
