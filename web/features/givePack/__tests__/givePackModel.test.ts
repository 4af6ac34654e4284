import { describe, expect, it } from "vitest";
import type { Caller, PackSource } from "../../../lib/records";
import { giveSubtitle, isPreviewCurrent, packRequestOf, toggleReceiver, type GiveChoice } from "../givePackModel";

const vera = { id: 4, name: "Вера", username: "vera_demo" } as Caller;

describe("give-pack rules", () => {
  it.each([
    [{ kind: "places", target_id: 1, place_ids: [1, 2, 5] }, undefined, "Гео сбор · 3 места"],
    [{ kind: "places", target_id: 1, place_ids: [] }, 21, "Гео сбор · все по фильтру, 21 место"],
    [{ kind: "places", target_id: 1 }, undefined, "Гео сбор · все по фильтру"],
    [{ kind: "dataset", dataset_id: 2 }, 5, "Готовая база · 5 компаний"],
    [{ kind: "registry", filter: { organization_ids: [1, 2] } }, undefined, "Реестр · 2 компании"],
    [{ kind: "registry", filter: { q: "кафе" } }, 1, "Реестр · все по фильтру, 1 компания"],
    [{ kind: "archive", lead_ids: [9] }, 1, "Архив · 1 клиент"],
  ] as [PackSource, number | undefined, string][])("subtitle of %j", (source, count, text) => {
    expect(giveSubtitle(source, count, [], [])).toBe(text);
  });

  it("names the one chosen caller when there is no source", () => {
    expect(giveSubtitle(undefined, undefined, [4], [vera])).toBe("Кому: Вера");
    expect(giveSubtitle(undefined, undefined, [4, 5], [vera])).toBe("Номера уйдут сотрудникам в бот — по одному клиенту");
  });

  it("chooses one caller alone on the pool tab and toggles elsewhere", () => {
    expect(toggleReceiver([1, 2], 3, true)).toEqual([3]);
    expect(toggleReceiver([3], 3, true)).toEqual([]);
    expect(toggleReceiver([1, 2], 2, false)).toEqual([1]);
    expect(toggleReceiver([5], 2, false)).toEqual([5, 2]);
  });

  it("builds the request from the places tab with sorted receivers", () => {
    const choice: GiveChoice = {
      tab: "places",
      targetId: 7,
      withPhone: true,
      onlyMobile: false,
      lowRating: true,
      datasetId: null,
      receivers: [9, 2],
    };
    expect(packRequestOf(choice)).toEqual({
      source: { kind: "places", target_id: 7, phone: "found", rating_below: 4.8, only_mobile: false },
      caller_ids: [2, 9],
    });
    expect(packRequestOf({ ...choice, tab: "dataset" })).toBeNull();
    expect(packRequestOf({ ...choice, given: { kind: "places", target_id: 3, only_mobile: false }, onlyMobile: true })?.source).toEqual({
      kind: "places",
      target_id: 3,
      only_mobile: true,
    });
  });

  it.each([
    [{ data: 1, requestJson: "a", pending: false, placeholder: false }, "a", true],
    [{ data: 1, requestJson: "a", pending: false, placeholder: false }, "b", false],
    [{ data: 1, requestJson: "a", pending: false, placeholder: true }, "a", false],
    [{ data: 1, requestJson: "a", pending: true, placeholder: false }, "a", false],
    [{ data: undefined, requestJson: "a", pending: false, placeholder: false }, "a", false],
  ])("preview %j is current for %j: %j", (preview, json, current) => {
    expect(isPreviewCurrent(preview, json)).toBe(current);
  });
});
