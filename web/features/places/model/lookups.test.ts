// @vitest-environment node
import { describe, expect, it } from "vitest";
import { samplePlaceEnrichmentMethod } from "../../../lib/__tests__/recordSamples";
import { at, now, iso } from "../__tests__/modelFixtures";
import { enrichmentSignature, lookupFinished, methodStateText, unitCostText, waitsForAnswer } from "./lookups";

const method = samplePlaceEnrichmentMethod;

describe("place card", () => {
  const inSeconds = (s: number) => iso(new Date(now.getTime() + s * 1000));
  it.each([
    [method({ state: "waiting_head_inn" }), "Жду ИНН директора из налоговой…"],
    [method({ state: "queued", eta_at: inSeconds(2) }), "В очереди BotHub · ответ за ~5 с"],
    [method({ state: "queued", eta_at: inSeconds(40) }), "В очереди BotHub · ответ за ~40 с"],
    [method({ state: "queued", eta_at: inSeconds(600) }), "В очереди BotHub · ответ через ~10 мин"],
    [method({ method_code: "telegram", state: "queued", eta_at: iso(at(5, 18, 40)) }), "В очереди Духлес · ответ ~ в 18:40"],
    [method({ method_code: "telegram", state: "queued", eta_at: iso(at(6, 9, 40)) }), "В очереди Духлес · ответ ~ завтра в 09:40"],
    [method({ method_code: "telegram", state: "queued", phase: "problem" }), "Духлес стоит — проверьте на его странице"],
    [method({ state: "queued", pause_reason: "campaign_paused" }), "Человек в запуске на паузе — продолжите запуск"],
    [method({ state: "queued" }), "В очереди BotHub"],
    [method({ state: "running" }), "BotHub ищет…"],
    [method({ state: "found", finished_at: iso(at(4, 9)) }), "Нашёл · 4 марта"],
    [method({ state: "no_data" }), "Ничего не нашёл"],
    [method({ state: "review" }), "Ответ под вопросом — разберите в «Под вопросом»"],
    [method({ state: "failed" }), "Не получилось"],
    [method({ state: "refused", blocked_reason: "method_off", method_code: "telegram" }), "Духлес выключен"],
    [method({ state: "none", blocked_reason: "strange" }), "BotHub сейчас недоступен"],
    [method({ state: "none" }), ""],
  ])("methodStateText %#", (m, text) => {
    expect(methodStateText(m, now)).toBe(text);
  });

  it.each([
    [null, "1 кредит"],
    ["0", "1 кредит"],
    ["2", "2 кредита"],
    ["1.5", "1,5 кредита"],
    ["4.333", "4,33 кредитов"],
  ])("unitCostText(%j) → %s", (cost, text) => {
    expect(unitCostText(method({ unit_cost: cost }))).toBe(text);
    expect(unitCostText(method({ method_code: "telegram", unit_cost: cost }))).toBeNull();
  });

  it.each([
    [[method({ state: "queued", eta_at: inSeconds(18) })], true],
    [
      [method({ state: "running", eta_at: inSeconds(18) }), method({ method_code: "telegram", state: "queued", eta_at: inSeconds(600) })],
      true,
    ],
    [[method({ state: "queued" })], false],
    [[method({ state: "queued", eta_at: "soon" })], false],
    [[method({ state: "running", eta_at: inSeconds(18) }), method({ method_code: "telegram", state: "found" })], false],
    [[], false],
  ])("waitsForAnswer %#", (methods, waits) => {
    expect(waitsForAnswer(methods)).toBe(waits);
  });

  it("re-reads after a lookup reaches a final state, not on the first reading", () => {
    const running = enrichmentSignature([method({ state: "running" }), method({ method_code: "telegram", state: "none" })]);
    const found = enrichmentSignature([method({ state: "found" }), method({ method_code: "telegram", state: "none" })]);
    expect(found).toBe("bothub:found|telegram:none");
    expect(lookupFinished(running, found)).toBe(true);
    expect(lookupFinished("", found)).toBe(false);
    expect(lookupFinished(found, found)).toBe(false);
    expect(lookupFinished(found, running)).toBe(false);
  });
});
