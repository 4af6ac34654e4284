import { describe, expect, it } from "vitest";
import { ApiError } from "../../lib/apiError";
import type { CampaignPreview } from "../../lib/records";
import {
  affordableHeads,
  canLaunch,
  datasetFailureText,
  isDeadState,
  isLiveState,
  largeLaunchText,
  launchKey,
  launchName,
  mayHaveQueued,
  methodOff,
  needsLargeConfirmation,
  retryKey,
} from "./launchRules";

const day = new Date(2026, 2, 5, 14, 30);

const preview = (over: Partial<CampaignPreview> = {}): CampaignPreview => ({
  unique_people: 10,
  eligible_people: 10,
  already_searched: 0,
  found_by_other_method: 0,
  missing_required_key: 0,
  estimated_seconds: 0,
  estimated_cost: null,
  currency: null,
  balance: null,
  spent_total: null,
  method_enabled: true,
  warnings: [],
  skip_found_elsewhere: true,
  remaining_people: 10,
  companies_total: 10,
  companies_without_key: 0,
  queue_ahead: 0,
  estimated_finish_at: null,
  large_launch: false,
  large_launch_threshold: 5000,
  ...over,
});

describe("launch keys", () => {
  it("gives the same ids key whatever the order and repeats of the ids", () => {
    const keys = [
      [3, 1, 2],
      [1, 2, 3],
      [2, 3, 3, 1, 1],
    ].map((ids) => launchKey({ organizationIds: ids }, day));
    expect(new Set(keys).size).toBe(1);
    expect(keys[0]).toMatch(/^arkvel-ids-3-[0-9a-z]+-20260305$/);
    // Sorted as numbers, not as texts.
    expect(launchKey({ organizationIds: [10, 9] }, day)).not.toBe(launchKey({ organizationIds: [9, 11] }, day));
  });

  it("gives the same filter key for reordered lists and members", () => {
    const a = launchKey({ filter: { region: ["77", "50"], okved: ["62", "47"], q: "кафе" } }, day);
    const b = launchKey({ filter: { q: "кафе", okved: ["47", "62"], region: ["50", "77"] } }, day);
    expect(a).toBe(b);
    expect(a).toMatch(/^arkvel-filter-[0-9a-z]+-20260305$/);
    expect(launchKey({ filter: { region: ["77"] } }, day)).not.toBe(a);
    expect(launchKey({}, day)).toBe(launchKey({ filter: {} }, day));
  });

  it("adds the retry number for a snapshot built anew", () => {
    expect([0, 1, 2].map((n) => retryKey("arkvel-ids-1-x-20260305", n))).toEqual([
      "arkvel-ids-1-x-20260305",
      "arkvel-ids-1-x-20260305-r1",
      "arkvel-ids-1-x-20260305-r2",
    ]);
  });

  it("names the launch", () => {
    expect(launchName({ suggestedName: "  Кафе  " }, day)).toBe("Кафе");
    expect(launchName({ count: 3 }, day)).toBe("3 компании · 5 марта");
    expect(launchName({}, day)).toBe("Запуск · 5 марта");
  });
});

describe("launch failures", () => {
  it.each([
    [new ApiError(0, "timeout", "timeout"), true],
    [new ApiError(409, "conflict"), true],
    [new ApiError(502, "bad gateway"), true],
    [new ApiError(0, "cancelled", "cancelled"), false],
    [new ApiError(422, "bad"), false],
    [new Error("x"), false],
  ])("counts %s as a possibly lost queue answer: %s", (failure, expected) => {
    expect(mayHaveQueued(failure)).toBe(expected);
  });

  it("sees the large-launch refusal in the code or the detail", () => {
    expect(needsLargeConfirmation(new ApiError(409, "LARGE_LAUNCH_CONFIRMATION_REQUIRED: 6200"))).toBe(true);
    expect(needsLargeConfirmation(new ApiError(409, "x", "large_launch_confirmation_required"))).toBe(true);
    expect(needsLargeConfirmation(new ApiError(409, "Only draft campaigns can be queued"))).toBe(false);
  });

  it("tells live, dead and open drafts apart", () => {
    expect(["queued", "running", "complete", "paused"].every((s) => isLiveState(s as never))).toBe(true);
    expect([null, "draft", "cancelled", "failed"].some((s) => isLiveState(s as never))).toBe(false);
    expect([isDeadState("cancelled"), isDeadState("failed"), isDeadState("draft"), isDeadState(null)]).toEqual([true, true, false, false]);
  });

  it("keeps the sentence of a lost connection or a full disk only", () => {
    expect(datasetFailureText(new ApiError(0, "offline", "offline"))).toBe("Нет связи с сервером");
    expect(datasetFailureText(new ApiError(507, "disk full"))).toBe("На сервере мало места");
    expect(datasetFailureText(new ApiError(500, "boom"))).toBe("Не удалось собрать базу");
  });
});

describe("launch readiness", () => {
  const ready = { launchPhase: "idle" as const, preview: preview(), methodIsOff: false, blocked: false, datasetReady: true };
  it.each([
    ["ready", {}, true],
    ["running", { launchPhase: "running" as const }, false],
    ["after an error", { launchPhase: "error" as const }, true],
    ["nobody left", { preview: preview({ remaining_people: 0 }) }, false],
    ["method off in the preview", { preview: preview({ method_enabled: false }) }, false],
    ["blocked", { blocked: true }, false],
    ["no dataset", { datasetReady: false }, false],
  ])("%s", (_, over, expected) => {
    expect(canLaunch({ ...ready, ...over })).toBe(expected);
  });

  it("switches a method off by its record", () => {
    expect(methodOff("telegram", null)).toBe(false);
    expect(methodOff("telegram", { enabled: false, state: "active" })).toBe(true);
    expect(methodOff("bothub", { enabled: true, state: "disabled" })).toBe(true);
    expect(methodOff("telegram", { enabled: true, state: "disabled" })).toBe(false);
  });

  it("counts the heads the balance pays for", () => {
    expect(affordableHeads(preview({ estimated_cost: "100", balance: "30", remaining_people: 50 }))).toBe(15);
    expect(affordableHeads(preview({ estimated_cost: "100", balance: "1", remaining_people: 50 }))).toBe(0);
    expect(affordableHeads(preview({ estimated_cost: "10", balance: "30" }))).toBeNull();
  });

  it("words the large launch", () => {
    const big = preview({ remaining_people: 6200, estimated_finish_at: new Date(2026, 2, 20, 10).toISOString() });
    expect(largeLaunchText(big, "telegram", day)).toBe("Большой запуск: 6\u00a0200 руководителей, займёт до 20 марта. Запустить?");
    expect(largeLaunchText(big, "bothub", day)).toBe("Большой запуск: 6\u00a0200 руководителей. Запустить?");
  });
});
