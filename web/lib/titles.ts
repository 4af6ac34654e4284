// Company, person and role titles as the server's register writes them,
// cleaned for display.

// Anything but a text (a missing or wrongly typed field) reads as empty.
const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
const collapse = (text: unknown) => textOf(text).replace(/\s+/g, " ").trim();

export interface NamedCompany {
  company_name?: string | null;
  name_short?: string | null;
  name_full?: string | null;
}

const quoteOpeners = new Set([" ", "(", "[", "{", "«", "-"]);
const legalForms = "ООО|АО|ПАО|ЗАО|ОАО|НАО|АНО|НКО";

function pickName(value: string | NamedCompany | null | undefined): string {
  if (typeof value === "string") return value;
  if (!value) return "";
  return [value.company_name, value.name_short, value.name_full].find((name) => collapse(name) !== "") ?? "";
}

// Straight quotes become guillemets, a legal form typed with zeros becomes
// "ООО", the form stands apart from its quoted name, and an unclosed
// guillemet is closed.
export function companyDisplayName(value: string | NamedCompany | null | undefined): string {
  const text = collapse(pickName(value));
  if (text === "") return "Без названия";
  // From quote to quote, not character by character: a name may be a megabyte long.
  let quoted = "";
  let from = 0;
  for (let at = text.indexOf('"'); at !== -1; at = text.indexOf('"', from)) {
    quoted += text.slice(from, at);
    quoted += quoted === "" || quoteOpeners.has(quoted.slice(-1)) ? "«" : "»";
    from = at + 1;
  }
  quoted += text.slice(from);
  const named = quoted.replace(/^000(?=[ «»])/, "ООО").replace(new RegExp(`^(${legalForms})\\s*[«»]\\s*`), "$1 «");
  const opened = (named.match(/«/g) ?? []).length;
  const closed = (named.match(/»/g) ?? []).length;
  return named + "»".repeat(Math.max(0, opened - closed));
}

export const companyTitle = companyDisplayName;

const hasCapital = (text: string) => /[A-ZА-ЯЁ]/.test(text);
const hasSmall = (text: string) => /[a-zа-яё]/.test(text);
const capitalised = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

// A name written in capitals ("ИВАНОВ-ПЕТРОВ ИВАН") gets ordinary case.
export function personTitle(text: string | null | undefined): string {
  const name = collapse(text);
  if (name === "") return "Без имени";
  if (!hasCapital(name) || hasSmall(name)) return name;
  return name
    .toLowerCase()
    .split(" ")
    .map((word) => word.split("-").map(capitalised).join("-"))
    .join(" ");
}

export function roleTitle(text: string | null | undefined): string | null {
  const role = collapse(text);
  if (role === "") return null;
  if (!hasCapital(role) || hasSmall(role)) return role;
  return capitalised(role.toLowerCase());
}

const regionServiceWords = new Set(["область", "край", "республика", "автономный", "автономная", "округ", "город", "народная"]);

const foldCase = (text: string) => text.toLowerCase().replace(/ё/g, "е");

// Whether the address already says the region: any telling word of the
// region's name (its ending cut off when long, so inflected forms match).
function namesRegion(address: string, region: string): boolean {
  const haystack = foldCase(address);
  return foldCase(region)
    .split(/[\s()[\]—]+/)
    .filter((word) => word.length > 2 && !regionServiceWords.has(word))
    .some((word) => haystack.includes(word.length > 6 ? word.slice(0, -2) : word));
}

// An address with its region in front, unless it names the region already.
// Postal codes go.
export function addressWithRegion(region: string | null | undefined, address: string | null | undefined): string {
  const place = textOf(region).trim() === "—" ? "" : textOf(region).trim();
  const street = textOf(address)
    .replace(/(?<!\d)\d{6}(?!\d),?\s*/g, "")
    .replace(/ ,/g, ",")
    .replace(/^[\s,]+|[\s,]+$/g, "")
    .replace(/ {2,}/g, " ");
  if (street === "") return place;
  if (place === "") return street;
  if (namesRegion(street, place)) return street;
  return `${place} · ${street}`;
}
