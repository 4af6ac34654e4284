import { formatCount } from "../../lib/format";
import { lowRatingThreshold } from "../../features/places";
import type { Caller, PackRequest, PackSource, PacksCreated, StaffPack } from "../../lib/records";
import { callerDisplay, packLeft } from "../staff";

export type GiveTab = "places" | "dataset" | "registry" | "pool";

export const maxReceivers = 10;

// What the user has chosen in one dialog.
export interface GiveChoice {
  // The source a page gave; absent when the user chooses.
  given?: PackSource;
  tab: GiveTab;
  targetId: number | null;
  withPhone: boolean;
  onlyMobile: boolean;
  lowRating: boolean;
  datasetId: number | null;
  receivers: readonly number[];
}

export function packSourceOf(choice: GiveChoice): PackSource | null {
  if (choice.given) {
    return choice.given.kind === "places" ? { ...choice.given, only_mobile: choice.onlyMobile } : choice.given;
  }
  if (choice.tab === "places" && choice.targetId !== null) {
    return {
      kind: "places",
      target_id: choice.targetId,
      phone: choice.withPhone ? "found" : null,
      rating_below: choice.lowRating ? lowRatingThreshold : null,
      only_mobile: choice.onlyMobile,
    };
  }
  if (choice.tab === "dataset" && choice.datasetId !== null) return { kind: "dataset", dataset_id: choice.datasetId };
  return null;
}

export function packRequestOf(choice: GiveChoice): PackRequest | null {
  const source = packSourceOf(choice);
  if (!source) return null;
  return { source, caller_ids: [...choice.receivers].sort((a, b) => a - b) };
}

// A click on a receiver chip: the pool tab picks one caller alone; otherwise
// the caller is added or removed, never beyond the tenth.
export function toggleReceiver(receivers: readonly number[], id: number, pool: boolean): readonly number[] {
  if (pool) return receivers.length === 1 && receivers[0] === id ? [] : [id];
  if (receivers.includes(id)) return receivers.filter((r) => r !== id);
  return receivers.length >= maxReceivers ? receivers : [...receivers, id];
}

export interface PreviewState<T> {
  data: T | undefined;
  // The JSON text of the request the shown data belongs to.
  requestJson: string | null;
  pending: boolean;
  placeholder: boolean;
}

// Only the answer to the very choice on screen counts, never a late or kept one.
export function isPreviewCurrent<T>(preview: PreviewState<T>, currentJson: string | null): boolean {
  return (
    preview.data !== undefined && currentJson !== null && preview.requestJson === currentJson && !preview.pending && !preview.placeholder
  );
}

const places = (n: number) => formatCount(n, "место", "места", "мест");
const companies = (n: number) => formatCount(n, "компания", "компании", "компаний");

// The source in words, under the title.
export function giveSubtitle(
  source: PackSource | undefined,
  count: number | undefined,
  receivers: readonly number[],
  callers: readonly Caller[] | undefined,
): string {
  if (!source) {
    const only = receivers.length === 1 ? callers?.find((c) => c.id === receivers[0]) : undefined;
    return only ? `Кому: ${callerDisplay(only).name}` : "Номера уйдут сотрудникам в бот — по одному клиенту";
  }
  switch (source.kind) {
    case "places": {
      const chosen = source.place_ids ?? [];
      if (chosen.length > 0) return `Гео сбор · ${places(chosen.length)}`;
      return count === undefined ? "Гео сбор · все по фильтру" : `Гео сбор · все по фильтру, ${places(count)}`;
    }
    case "dataset":
      return count === undefined ? "Готовая база" : `Готовая база · ${companies(count)}`;
    case "registry": {
      const ids = "organization_ids" in source.filter ? source.filter.organization_ids : null;
      if (ids) return `Реестр · ${companies(ids.length)}`;
      return count === undefined ? "Реестр · все по фильтру" : `Реестр · все по фильтру, ${companies(count)}`;
    }
    case "archive":
      return `Архив · ${formatCount(source.lead_ids.length, "клиент", "клиента", "клиентов")}`;
  }
}

export type GiveResult = { kind: "created"; answer: PacksCreated } | { kind: "passed"; pack: StaffPack; receiver: Caller | null };

export interface ResultRow {
  key: string;
  who: string;
  count: number;
}

export function resultRows(result: GiveResult): ResultRow[] {
  if (result.kind === "passed") {
    const who = result.pack.caller_name || result.receiver?.name || "Сотрудник";
    return [{ key: String(result.pack.id), who, count: packLeft(result.pack) }];
  }
  return result.answer.packs.map((pack) => ({
    key: String(pack.id),
    who: pack.caller_id === null ? "Общий пул" : pack.caller_name || "Сотрудник",
    count: pack.lead_count,
  }));
}

// The one caller who got everything, for the "Открыть сотрудника" link.
export function soleReceiver(result: GiveResult): number | null {
  const ids =
    result.kind === "passed" ? [result.pack.caller_id ?? result.receiver?.id ?? null] : result.answer.packs.map((p) => p.caller_id);
  const distinct = new Set(ids);
  const [only] = [...distinct];
  return distinct.size === 1 && only !== null && only !== undefined ? only : null;
}
