// Stable keys for requests the server must not take twice: the published
// 53-bit cyrb53 string hash over two canonical JSON forms. The launch key
// treats lists as sets (sorted) and keeps null members; the staff pack key
// keeps list order and drops null members, so the two forms stay apart.

// cyrb53 with seed 0 over the text's UTF-16 code units, in base 36.
export function cyrb53(text: string, seed = 0): string {
  let h1 = 0xdeadbeef ^ seed;
  let h2 = 0x41c6ce57 ^ seed;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    h1 = Math.imul(h1 ^ unit, 2654435761);
    h2 = Math.imul(h2 ^ unit, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (4294967296 * (2097151 & h2) + (h1 >>> 0)).toString(36);
}

// JSON.stringify gives undefined for undefined, functions and symbols, though its type says a text.
const stringify: (value: unknown) => string | undefined = (value) => JSON.stringify(value);
const jsonText = (value: unknown): string => stringify(value) ?? "null";

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

const byCodeUnits = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

// Launch form: list elements sorted as texts; members with a defined value
// (null kept), sorted by name.
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonicalJson).sort(byCodeUnits).join(",")}]`;
  if (isRecord(value)) {
    const members = Object.keys(value)
      .filter((name) => value[name] !== undefined)
      .sort(byCodeUnits)
      .map((name) => `${JSON.stringify(name)}:${canonicalJson(value[name])}`);
    return `{${members.join(",")}}`;
  }
  return jsonText(value);
}

// Staff form: lists in their order; members neither missing nor null, sorted by key.
export function canonicalJsonOrdered(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonicalJsonOrdered).join(",")}]`;
  if (isRecord(value)) {
    const members = Object.keys(value)
      .filter((name) => value[name] !== undefined && value[name] !== null)
      .sort(byCodeUnits)
      .map((name) => `${JSON.stringify(name)}:${canonicalJsonOrdered(value[name])}`);
    return `{${members.join(",")}}`;
  }
  return jsonText(value);
}
