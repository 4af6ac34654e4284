// The place card's labels: reliability, findings, sources and messengers.

import { companyDisplayName } from "../../../lib/titles";
import type { Tone } from "../../../lib/vocab";
import { hasOwn } from "./text";

export const reliabilityLevels: Readonly<Record<"A" | "B" | "C", { title: string; sentence: string; tone: Tone }>> = {
  A: { title: "Надёжно", sentence: "Надёжно: ФИО совпало на сайте и в ЕГРЮЛ", tone: "success" },
  B: { title: "Из одного источника", sentence: "ФИО из одного источника — с сайта или из ЕГРЮЛ", tone: "faded" },
  C: {
    title: "Нужна проверка",
    sentence: "Нужна проверка: ФИО нашла нейросеть на странице в интернете — проверьте перед звонком",
    tone: "warning",
  },
};

export type ReliabilityLevel = (typeof reliabilityLevels)[keyof typeof reliabilityLevels];

// The level of a reliability code; a code the server adds later has none.
export function reliabilityLevel(code: string | null): ReliabilityLevel | null {
  return code !== null && hasOwn(reliabilityLevels, code) ? reliabilityLevels[code as keyof typeof reliabilityLevels] : null;
}

const headFields: Readonly<Record<string, string>> = {
  fio: "ФИО директора",
  post: "Должность",
  phone: "Телефон директора",
  email: "Почта директора",
};

const otherFields: Readonly<Record<string, string>> = {
  phone: "Общий телефон",
  email: "Общая почта",
  inn: "ИНН",
  legal_name: "Юрлицо",
  fio: "ФИО",
  post: "Должность",
};

export function findingLabel(subject: string, field: string): string {
  const table = subject === "head" ? headFields : otherFields;
  return (hasOwn(table, field) ? table[field] : undefined) ?? field;
}

// A finding's value as the card shows it: a legal name reads like every other
// company name, with its quotes as guillemets.
export function findingValue(field: string, value: string): string {
  return field === "legal_name" && value.trim() !== "" ? companyDisplayName(value) : value;
}

export const sourceLabels: Readonly<Record<string, string>> = {
  yandex: "Яндекс Карты",
  "2gis": "2ГИС",
  twogis: "2ГИС",
  site: "Сайт",
  egrul: "ЕГРЮЛ",
  llm_extract: "Нейросеть по сайту",
  llm_search: "Нейросеть, поиск",
  bothub: "BotHub",
  dukhless: "Духлес",
};

export const sourceLabel = (code: string) => (hasOwn(sourceLabels, code) ? sourceLabels[code] : undefined) ?? code;

const messengerLabels: Readonly<Record<string, string>> = {
  whatsapp: "WhatsApp",
  telegram: "Telegram",
  max: "MAX",
  viber: "Viber",
};

export const messengerLabel = (type: string) => (hasOwn(messengerLabels, type) ? messengerLabels[type] : undefined) ?? type;
