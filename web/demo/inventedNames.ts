import { formatPhoneRu } from "../lib/format";
import type { Draw } from "./random";

// Invented people, companies, streets and numbers for the demo data. Surnames
// and company words are glued from syllables; given names and patronymics are
// common words that identify nobody. Numbers come from blocks that are never
// issued: a Russian subscriber number never begins with 0, so every demo
// number is "+7", a three-digit code and seven digits beginning with 0.

interface GivenName {
  ru: string;
  lat: string;
  female: boolean;
}

const givenNames: readonly GivenName[] = [
  { ru: "Алексей", lat: "aleksey", female: false },
  { ru: "Борис", lat: "boris", female: false },
  { ru: "Вадим", lat: "vadim", female: false },
  { ru: "Глеб", lat: "gleb", female: false },
  { ru: "Денис", lat: "denis", female: false },
  { ru: "Егор", lat: "egor", female: false },
  { ru: "Кирилл", lat: "kirill", female: false },
  { ru: "Леонид", lat: "leonid", female: false },
  { ru: "Максим", lat: "maksim", female: false },
  { ru: "Никита", lat: "nikita", female: false },
  { ru: "Олег", lat: "oleg", female: false },
  { ru: "Роман", lat: "roman", female: false },
  { ru: "Тимур", lat: "timur", female: false },
  { ru: "Фёдор", lat: "fedor", female: false },
  { ru: "Алина", lat: "alina", female: true },
  { ru: "Вера", lat: "vera", female: true },
  { ru: "Дарья", lat: "darya", female: true },
  { ru: "Инна", lat: "inna", female: true },
  { ru: "Ксения", lat: "ksenia", female: true },
  { ru: "Лидия", lat: "lidia", female: true },
  { ru: "Марина", lat: "marina", female: true },
  { ru: "Нина", lat: "nina", female: true },
  { ru: "Полина", lat: "polina", female: true },
  { ru: "Таисия", lat: "taisia", female: true },
  { ru: "Юлия", lat: "yulia", female: true },
  { ru: "Зоя", lat: "zoya", female: true },
];

const patronymics: readonly (readonly [string, string])[] = [
  ["Алексеевич", "Алексеевна"],
  ["Борисович", "Борисовна"],
  ["Вадимович", "Вадимовна"],
  ["Денисович", "Денисовна"],
  ["Игоревич", "Игоревна"],
  ["Олегович", "Олеговна"],
  ["Павлович", "Павловна"],
  ["Романович", "Романовна"],
  ["Сергеевич", "Сергеевна"],
  ["Юрьевич", "Юрьевна"],
];

const surnameRoots = ["Вел", "Дор", "Зар", "Кев", "Лар", "Мир", "Нор", "Рад", "Тар", "Фел", "Хор", "Вир", "Гол", "Жер", "Лин", "Сав"];
const surnameMiddles = ["ан", "ем", "ор", "ил", "ун", "ав", "ер", "ус"];
const surnameEndings: readonly (readonly [string, string])[] = [
  ["ов", "ова"],
  ["ин", "ина"],
  ["ев", "ева"],
  ["ский", "ская"],
];

const latinSyllables = ["vel", "dor", "zar", "kev", "lar", "mir", "nor", "rad", "tar", "fel", "hor", "vir", "gol", "lin"];

export interface InventedPerson {
  fullName: string;
  givenName: string;
  surname: string;
  female: boolean;
  handle: string;
}

export function inventedPerson(draw: Draw): InventedPerson {
  const given = draw.pick(givenNames);
  const [maleEnding, femaleEnding] = draw.pick(surnameEndings);
  const stem = draw.pick(surnameRoots) + draw.pick(surnameMiddles);
  const surname = stem + (given.female ? femaleEnding : maleEnding);
  const [malePatronymic, femalePatronymic] = draw.pick(patronymics);
  const patronymic = given.female ? femalePatronymic : malePatronymic;
  const handle = `${given.lat}_${draw.pick(latinSyllables)}${draw.pick(latinSyllables)}_demo`;
  return { fullName: `${surname} ${given.ru} ${patronymic}`, givenName: given.ru, surname, female: given.female, handle };
}

const companyRoots = ["Вел", "Дар", "Кор", "Лум", "Мер", "Нов", "Рит", "Сол", "Тен", "Фар", "Вест", "Ал", "Бер", "Гран"];
const companyMiddles = ["ар", "ен", "ор", "ил", "ав", "ет", "ун"];
const companySuffixes = ["икс", "ива", "онт", "арис", "ента", "иум", "акс", "ория", "ета", "ион"];

// One invented brand word of three syllables, such as "Веларикс".
export function inventedWord(draw: Draw): string {
  return draw.pick(companyRoots) + draw.pick(companyMiddles) + draw.pick(companySuffixes);
}

const streetWords = ["Ларинская", "Веремская", "Зоринская", "Тавельная", "Мирановская", "Оренская", "Сельварская", "Донарская"];
const streetKinds = ["ул.", "пер.", "пр-д"];

export function inventedStreet(draw: Draw, city: string): string {
  return `${city}, ${draw.pick(streetKinds)} ${draw.pick(streetWords)}, д. ${draw.int(1, 60)}`;
}

// A slug of Latin letters for sites and mail boxes.
export function latinSlug(draw: Draw): string {
  return draw.pick(latinSyllables) + draw.pick(latinSyllables) + draw.pick(latinSyllables);
}

const pad = (n: number, width: number) => String(Math.abs(Math.trunc(n))).padStart(width, "0");

// A mobile number of the unissued block +7 900 0xx-xx-xx.
export const demoMobile = (n: number) => `+79000${pad(n % 1000000, 6)}`;

// A city number of the unissued block +7 {code} 0xx-xx-xx.
export const demoCityPhone = (n: number, areaCode = "495") => `+7${areaCode}0${pad(n % 1000000, 6)}`;

export const phoneDisplay = (e164: string) => formatPhoneRu(e164);
