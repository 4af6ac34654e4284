import { ApiError } from "./apiError";
import { dayDifference, dayMonthMaybeYear, pluralRu, toDate, type Moment } from "./format";
import { firstRunStep, installStep } from "./platformWords";

// Access keys: "akv_" and 46 ASCII letters and digits.

export const accessKeyLength = 50;

const keyPattern = /^akv_[A-Za-z0-9]{46}$/;

// A key-shaped token standing on its own: not glued to a letter, digit or "_"
// before it, nor to a letter or digit after it.
const keyInText = /(?<![\p{L}\p{N}_])akv_[A-Za-z0-9]{46}(?![\p{L}\p{N}])/gu;

// The zero-width joiner stands outside the class, where it cannot read as
// joining its neighbours into one character.
const blanksAndInvisibles = /[\s\u200b\u200c\u2060\ufeff]|\u200d/g;

export function isAccessKey(text: string): boolean {
  return keyPattern.test(text);
}

// The key from whatever was pasted: an invitation, a chat message, the key
// itself with stray blanks. One distinct key in the text is the answer.
export function extractAccessKey(pasted: string): string {
  const found = new Set(pasted.match(keyInText) ?? []);
  const [only] = found;
  if (found.size === 1 && only !== undefined) return only;
  return pasted.replace(blanksAndInvisibles, "");
}

export function accessKeyHint(text: string): string | null {
  const candidate = extractAccessKey(text);
  if (candidate === "" || isAccessKey(candidate)) return null;
  if (candidate.startsWith("akv_")) {
    if (/^\w+$/.test(candidate) && candidate.length < accessKeyLength) {
      const n = candidate.length;
      return `В ключе ${n} ${pluralRu(n, "знак", "знака", "знаков")} из 50 — похоже, он скопировался не целиком`;
    }
    return "В ключе лишние знаки — проверьте, что скопировали только его";
  }
  return "Обычно ключ начинается с akv_ и состоит из 50 латинских букв и цифр";
}

export function signInErrorText(failure: unknown): string {
  if (failure instanceof ApiError) {
    if (failure.status === 401) return "Ключ не подошёл — проверьте, что скопировали его целиком";
    if (failure.status === 429) return "Слишком много неудачных попыток — подождите десять минут и попробуйте снова";
    if (failure.slow) return "Сервер отвечает слишком долго";
    if (failure.code === "native_only") return "Войти можно только в приложении";
    if (failure.offline) return "Нет связи с сервером";
    return failure.message;
  }
  if (typeof failure === "string" && failure.trim() !== "") return failure.trim();
  return "Не получилось войти";
}

export interface KeyHolder {
  role: string;
  legacy: boolean;
  name?: string;
}

export function roleLabel(holder: KeyHolder): string {
  if (holder.role !== "owner") return "Доступ по ключу";
  if (holder.legacy) return holder.name === "Владелец" ? "Прежний общий ключ" : "Владелец · прежний общий ключ";
  return "Владелец";
}

export const keyPrefixLabel = (prefix: string) => `${prefix}…`;

const timeOf = (date: Date) => `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;

export function lastSeenText(moment: Moment, now: Date = new Date()): string {
  const date = toDate(moment);
  if (!date) return "ещё не входил";
  const minutes = Math.round((now.getTime() - date.getTime()) / 60000);
  if (minutes < 10) return "был в приложении только что";
  if (minutes < 60) return `был в приложении ${minutes} мин назад`;
  const days = dayDifference(date, now);
  if (days === 0) return `был в приложении сегодня в ${timeOf(date)}`;
  if (days === -1) return `был в приложении вчера в ${timeOf(date)}`;
  return `был в приложении ${dayMonthMaybeYear(date, now)}`;
}

function datedText(word: string, moment: Moment, now: Date): string {
  const date = toDate(moment);
  return date ? `${word} ${dayMonthMaybeYear(date, now)}` : word;
}

export const issuedText = (moment: Moment, now: Date = new Date()) => datedText("выдан", moment, now);
export const revokedText = (moment: Moment, now: Date = new Date()) => datedText("отключён", moment, now);

// Where an invited person downloads the program; a build setting.
export const downloadAddress = import.meta.env.VITE_ARKVEL_DOWNLOAD_URL || "https://control.tesmara.invalid/download";

// The message an owner sends with a new key.
export function invitationText(key: string): string {
  return [
    "Здравствуйте! Вот доступ к приложению Tesmara.",
    "",
    `1. Откройте ${downloadAddress} и скачайте приложение.`,
    installStep,
    firstRunStep,
    "4. Вставьте в приложение ключ доступа:",
    key,
    "",
    "Ключ личный — не пересылайте его никому. Обновления приложение ставит само.",
  ].join("\n");
}
