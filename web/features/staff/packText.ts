import { formatCount, formatNumber, pluralRu } from "../../lib/format";
import type { PackPreview, StaffPack } from "../../lib/records";
import { canonicalJsonOrdered, cyrb53 } from "../../lib/stableKey";

const count = (value: unknown) => Math.max(0, typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : 0);

export function packLeft(pack: Pick<StaffPack, "fresh" | "retry">): number {
  return count(pack.fresh) + count(pack.retry);
}

export function packSegments(pack: Pick<StaffPack, "fresh" | "retry" | "talked" | "archived">) {
  const talked = count(pack.talked);
  const retry = count(pack.retry);
  const archived = count(pack.archived);
  const overlap = Math.min(talked, retry);
  const leftOver = Math.min(talked - overlap, archived);
  return { talked: overlap + leftOver, retry: retry - overlap, archived: archived - leftOver, fresh: count(pack.fresh) };
}

const kindForms = {
  mobile: ["мобильный", "мобильных", "все мобильные"],
  direct: ["прямой", "прямых", "все прямые"],
  office: ["общий", "общих", "все общие"],
} as const;

export function previewHeadline(preview: Pick<PackPreview, "will_add" | "by_kind">): string {
  const n = preview.will_add;
  if (!(n > 0)) return "Новых номеров нет";
  const head = `Будет ${pluralRu(n, "выдан", "выдано", "выдано")} ${formatCount(n, "номер", "номера", "номеров")}`;
  const by = preview.by_kind;
  const kinds = (
    [
      ["mobile", count(by.director_mobile) + count(by.person_mobile)],
      ["direct", count(by.director_direct)],
      ["office", count(by.office)],
    ] as const
  ).filter(([, c]) => c > 0);
  if (kinds.length === 0) return head;
  const [only] = kinds;
  if (kinds.length === 1 && only && only[1] === n) {
    const forms = kindForms[only[0]];
    return `${head} — ${n === 1 ? forms[0] : forms[2]}`;
  }
  return `${head}: ${kinds
    .map(([kind, c]) => `${formatNumber(c)} ${pluralRu(c, kindForms[kind][0], kindForms[kind][1], kindForms[kind][1])}`)
    .join(", ")}`;
}

export function previewSkipped(
  preview: Pick<PackPreview, "skipped_with_callers" | "skipped_in_pool" | "no_phone" | "archived" | "closed" | "duplicates">,
  mobileOnly: boolean,
): string | null {
  const parts: string[] = [];
  let total = 0;
  const holders = preview.skipped_with_callers.filter((entry) => count(entry.count) > 0);
  if (holders.length > 0) {
    const sum = holders.reduce((acc, entry) => acc + count(entry.count), 0);
    total += sum;
    parts.push(
      `уже у сотрудников — ${formatNumber(sum)} (${holders.map((e) => `${e.name} — ${formatNumber(count(e.count))}`).join(", ")})`,
    );
  }
  const add = (value: unknown, text: string) => {
    const c = count(value);
    if (c === 0) return;
    total += c;
    parts.push(`${text} — ${formatNumber(c)}`);
  };
  add(preview.skipped_in_pool, "в пуле");
  add(preview.no_phone, mobileOnly ? "без мобильного" : "без номера");
  add(preview.archived, "в архиве");
  add(preview.closed, "закрыты");
  add(preview.duplicates, "повторы номера");
  if (parts.length === 0) return null;
  return `Пропустим ${formatNumber(total)}: ${parts.join(", ")}`;
}

export function previewPerCaller(
  perCaller: readonly { caller_id: number | null; name: string; count: number }[] | null | undefined,
): string | null {
  const entries = (perCaller ?? []).filter((entry) => count(entry.count) > 0);
  if (entries.length === 0) return null;
  return entries
    .map((entry) => `${entry.caller_id === null ? "в общий пул" : entry.name} — ${formatNumber(count(entry.count))}`)
    .join(", ");
}

// The same choice in the same dialog always gives the same key.
export function packIdempotencyKey(request: unknown, suffix: string): string {
  const cleaned = suffix.replace(/[^A-Za-z0-9]/g, "").slice(0, 24) || "x";
  return `arkvel-staff-${cyrb53(canonicalJsonOrdered(request))}-${cleaned}`;
}
