import { parseTelegramUsername, telegramProfileHosts } from "../../lib/staffRules";

export const shortLinkHost = telegramProfileHosts[0] ?? "t.me";

export type HintTone = "success" | "error" | "neutral";

export interface TelegramHint {
  tone: HintTone;
  text: string;
}

// The line under the user-name field: what the bot will know the person by,
// or why the text is no name. A wrong text is called out once a submit was
// tried, or at once when it already holds a blank, "/" or "@".
export function telegramHint(text: string, tried: boolean): TelegramHint {
  const name = parseTelegramUsername(text);
  if (text !== "" && name) return { tone: "success", text: `Бот узнает сотрудника по @${name}` };
  if (text !== "" && (tried || /[\s/@]/.test(text))) {
    return {
      tone: "error",
      text: `Не похоже на @имя: латиница, цифры и «_», от 4 до 32 знаков — или ссылка ${shortLinkHost}/имя`,
    };
  }
  return { tone: "neutral", text: "Можно вставить ссылку на профиль — имя возьмём из неё" };
}

// Touches before the archive: a whole number from 5 to 40, else none.
export function touchesLimit(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value >= 5 && value <= 40 ? value : null;
}

// White-space runs collapsed, or null when nothing is left.
export function collapsedName(text: string): string | null {
  const name = text.replace(/\s+/g, " ").trim();
  return name === "" ? null : name;
}
