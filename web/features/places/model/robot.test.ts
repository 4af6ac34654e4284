// @vitest-environment node
import { describe, expect, it } from "vitest";
import type { PlacesOverview } from "../../../lib/records";
import { at, now, iso, source } from "../__tests__/modelFixtures";
import { robotResumeTime } from "./pauses";
import { robotStatus, type RobotContext } from "./robot";

const robot = (over: Partial<PlacesOverview["robot"]> = {}): PlacesOverview["robot"] => ({
  enabled: true,
  continuous: true,
  state: "running",
  pause_reason: null,
  paused_until: null,
  last_success_at: null,
  worker_stale: false,
  last_heartbeat_at: null,
  ...over,
});

const context = (over: Partial<RobotContext> = {}): RobotContext => ({
  now,
  total: 2,
  active: 1,
  paused: 1,
  workLeft: 5,
  nextAt: null,
  today: { date: "2026-03-05", places_started: 236, daily_quota: 400, spent_usd: "1", daily_usd_limit: "2" },
  resumeAt: null,
  background: { twogis_left: 120, heads_left: 34 },
  ...over,
});

describe("robotStatus", () => {
  it.each([
    ["off", robot({ enabled: false }), context(), ["Выключен", "faded", "Работать постоянно", false]],
    [
      "stale since today",
      robot({ worker_stale: true, last_heartbeat_at: iso(at(5, 11, 5)) }),
      context(),
      ["Не отвечает", "error", "Обработчик на сервере молчит с 11:05 — сообщите администратору", true],
    ],
    [
      "stale without heartbeat",
      robot({ worker_stale: true }),
      context(),
      ["Не отвечает", "error", "Обработчик на сервере молчит — сообщите администратору", true],
    ],
    ["running with work", robot(), context(), ["Работает", "success", "Сегодня ещё 164 места", true]],
    [
      "running, rate paused by a source",
      robot({ pause_reason: "llm_rate" }),
      context({ resumeAt: iso(at(5, 14, 30)) }),
      ["Работает", "success", "Нейросети просят подождать — продолжу в 14:30", true],
    ],
    [
      "running, only background left",
      robot(),
      context({ workLeft: 0 }),
      ["Работает", "success", "Дособираю 2ГИС: 120 мест, ИНН директоров: 34", true],
    ],
    [
      "idle, all collected",
      robot({ state: "idle" }),
      context({ workLeft: 0, nextAt: iso(at(8, 9)) }),
      ["Всё собрано", "success", "Карты проверю снова 8 марта", true],
    ],
    ["idle between requests", robot({ state: "idle" }), context(), ["Ждёт", "faded", "Пауза между запросами — продолжу сам", true]],
    [
      "idle without targets",
      robot({ state: "idle" }),
      context({ total: 0, active: 0, paused: 0 }),
      ["Ждёт", "faded", "Нечего собирать — добавьте сбор", true],
    ],
    ["idle, all paused", robot({ state: "idle" }), context({ active: 0 }), ["Ждёт", "faded", "Все сборы на паузе", true]],
    [
      "paused for the day quota",
      robot({ state: "paused", pause_reason: "daily_quota" }),
      context(),
      ["Ждёт", "warning", "Дневной лимит мест исчерпан — продолжу завтра", true],
    ],
    [
      "paused for the key",
      robot({ state: "paused", pause_reason: "llm_key" }),
      context(),
      ["Пауза", "error", "Нейросети не принимают ключ", true],
    ],
    [
      "paused, models unreachable",
      robot({ state: "paused", pause_reason: "llm_unreachable" }),
      context(),
      ["Пауза", "warning", "Нет связи с нейросетями", true],
    ],
  ])("%s", (_, r, ctx, [label, tone, caption, running]) => {
    const status = robotStatus(r, ctx);
    expect([status.label, status.tone, status.caption, status.running]).toEqual([label, tone, caption, running]);
  });

  it("takes the resume time from the source paused for the same reason, never for the day quota", () => {
    const resources = [
      source({ code: "llm", state: "paused", reason: "llm_errors", paused_until: iso(at(5, 13)) }),
      source({ code: "yandex", state: "paused", reason: "yandex_errors", paused_until: iso(at(5, 15)) }),
    ];
    const base = { robot: robot({ pause_reason: "yandex_errors", paused_until: iso(at(5, 16)) }), resources };
    expect(robotResumeTime(base)).toBe(iso(at(5, 15)));
    expect(robotResumeTime({ robot: base.robot })).toBe(iso(at(5, 16)));
    expect(robotResumeTime({ robot: robot({ pause_reason: "daily_quota", paused_until: iso(at(6, 0)) }) })).toBeNull();
  });
});
