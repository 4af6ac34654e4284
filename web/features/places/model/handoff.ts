// Hand-off to BotHub and the chosen places.

import { formatDayMonth, formatNumber, pluralRu } from "../../../lib/format";
import type { HandoffResult, PlaceRow, PlacesTarget } from "../../../lib/records";
import type { ListChoice, PhoneKind, PhoneTab } from "./placesList";
import { formatRating, lowRatingThreshold, targetLabel } from "./targets";
import { dot, placesWord } from "./text";

export function handoffText(result: HandoffResult): { tone: "warning" | "information"; text: string } {
  const notes: string[] = [];
  if (result.waiting_head_inn > 0) {
    const n = result.waiting_head_inn;
    notes.push(
      `${formatNumber(n)} ${pluralRu(n, "ждёт", "ждут", "ждут")} ИНН директора из налоговой — робот достанет его сам, отправьте их позже тем же выбором`,
    );
  }
  if (result.without_inn > 0) notes.push(`у ${formatNumber(result.without_inn)} не нашёлся ИНН компании — BotHub их не найдёт`);
  if (result.without_head_inn > 0) notes.push(`у ${formatNumber(result.without_head_inn)} в выписке нет директора с личным ИНН`);
  if (result.closed > 0) notes.push(`${formatNumber(result.closed)} ${pluralRu(result.closed, "закрыто", "закрыты", "закрыты")}`);
  const ids = result.organization_ids.length;
  if (ids === 0) {
    return { tone: "warning", text: `Отправить в BotHub пока некого${notes.length > 0 ? `: ${notes.join("; ")}` : ""}.` };
  }
  const head = `В BotHub ${pluralRu(ids, "уходит", "уходят", "уходят")} ${formatNumber(ids)} ${pluralRu(ids, "компания", "компании", "компаний")}`;
  return { tone: "information", text: notes.length > 0 ? `${head}. Остальные: ${notes.join("; ")}.` : `${head}.` };
}

const tabWords: Readonly<Partial<Record<PhoneTab, string>>> = {
  missing: "телефон не нашли",
  found: "с телефоном",
  org_mobile: "мобильный организации",
  searching: "ещё ищем",
};

const kindWords: Readonly<Partial<Record<PhoneKind, string>>> = { mobile: "мобильные", city: "городские" };

// A name for what is handed on: the target, the district, what was chosen,
// and the day.
export function selectionName(
  target: Pick<PlacesTarget, "business_type_label" | "city_name">,
  district: string | null,
  chosen: number | null,
  choice: Pick<ListChoice, "tab" | "kind" | "lowRating">,
  now: Date = new Date(),
): string {
  const parts = [targetLabel(target)];
  if (district) parts.push(district);
  if (chosen !== null) parts.push(`${formatNumber(chosen)} ${placesWord(chosen)}`);
  else {
    const tab = tabWords[choice.tab];
    if (tab) parts.push(tab);
    const kind = choice.tab === "found" ? kindWords[choice.kind] : undefined;
    if (kind) parts.push(kind);
    if (choice.lowRating) parts.push(`рейтинг ниже ${formatRating(lowRatingThreshold)}`);
  }
  parts.push(formatDayMonth(now));
  return parts.join(dot).slice(0, 160);
}

// The chosen places among the rows shown, in shown order, then the other
// chosen ones in the order chosen, as far as their rows were ever seen.
export function pickSelectedRows(
  chosenIds: readonly number[],
  shown: readonly PlaceRow[],
  seen: ReadonlyMap<number, PlaceRow>,
): PlaceRow[] {
  const chosen = new Set(chosenIds);
  const picked = shown.filter((row) => chosen.has(row.id));
  const taken = new Set(picked.map((row) => row.id));
  for (const id of chosenIds) {
    if (taken.has(id)) continue;
    const row = seen.get(id);
    if (row) {
      picked.push(row);
      taken.add(id);
    }
  }
  return picked;
}
