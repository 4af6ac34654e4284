// The robot's state, its caption and the work it has left.

import { formatNumber, formatWhen, toDate, type Moment } from "../../../lib/format";
import type { PlacesOverview, PlacesTarget } from "../../../lib/records";
import type { Tone } from "../../../lib/vocab";
import { pauseCaption, resumeWhen, robotResumeTime, soon, temporaryReasons } from "./pauses";
import { placesWord } from "./text";

export interface RobotContext {
  now: Date;
  total: number;
  active: number;
  paused: number;
  // Absent when some active target does not say.
  workLeft: number | null;
  nextAt: string | null;
  today: PlacesOverview["today"] | null;
  resumeAt: string | null;
  background: PlacesOverview["background"] | null;
}

export interface RobotStatus {
  label: string;
  tone: Tone;
  live: boolean;
  caption: string | null;
  running: boolean;
}

export function activeWork(targets: readonly PlacesTarget[]): { workLeft: number | null; nextAt: string | null } {
  const active = targets.filter((t) => t.state === "active");
  let workLeft: number | null = 0;
  let nextAt: string | null = null;
  for (const target of active) {
    if (target.work_left === null) workLeft = null;
    else if (workLeft !== null) {
      workLeft += target.work_left + (target.collect.state === "pending" || target.collect.state === "running" ? 1 : 0);
    }
    const next = target.collect.next_at;
    if (next && (nextAt === null || next < nextAt)) nextAt = next;
  }
  return { workLeft, nextAt };
}

export function robotContext(overview: PlacesOverview, now: Date): RobotContext {
  const targets = overview.targets;
  return {
    now,
    total: targets.length,
    active: targets.filter((t) => t.state === "active").length,
    paused: targets.filter((t) => t.state === "paused").length,
    ...activeWork(targets),
    today: overview.today,
    resumeAt: robotResumeTime(overview),
    background: overview.background,
  };
}

function backgroundText(background: PlacesOverview["background"] | null): string | null {
  if (!background) return null;
  const parts: string[] = [];
  if (background.twogis_left > 0) parts.push(`2ГИС: ${formatNumber(background.twogis_left)} ${placesWord(background.twogis_left)}`);
  if (background.heads_left > 0) parts.push(`ИНН директоров: ${formatNumber(background.heads_left)}`);
  return parts.length > 0 ? `Дособираю ${parts.join(", ")}` : null;
}

function heartbeatSince(moment: Moment, now: Date): string {
  if (!toDate(moment)) return "";
  return ` с ${formatWhen(moment, now).replace(/^в /, "")}`;
}

export function robotStatus(robot: PlacesOverview["robot"] | null | undefined, ctx: RobotContext): RobotStatus {
  if (!robot || !robot.enabled || robot.state === "disabled") {
    return { label: "Выключен", tone: "faded", live: false, caption: "Работать постоянно", running: false };
  }
  if (robot.worker_stale) {
    return {
      label: "Не отвечает",
      tone: "error",
      live: false,
      caption: `Обработчик на сервере молчит${heartbeatSince(robot.last_heartbeat_at, ctx.now)} — сообщите администратору`,
      running: true,
    };
  }
  if (robot.state === "running") {
    const left = ctx.today ? Math.max(0, ctx.today.daily_quota - ctx.today.places_started) : 0;
    const caption =
      pauseCaption(robot.pause_reason, ctx.resumeAt, ctx.now) ??
      (ctx.workLeft === 0 ? backgroundText(ctx.background) : null) ??
      (left > 0 ? `Сегодня ещё ${formatNumber(left)} ${placesWord(left)}` : null);
    return { label: "Работает", tone: "success", live: true, caption, running: true };
  }
  if (robot.state === "idle") {
    if (ctx.active > 0 && ctx.workLeft === 0) {
      const when = resumeWhen(ctx.nextAt, ctx.now);
      const caption = when !== null && when !== soon ? `Карты проверю снова ${when}` : "Новые места появятся с новым сбором";
      return { label: "Всё собрано", tone: "success", live: false, caption, running: true };
    }
    const caption =
      ctx.active > 0
        ? ctx.workLeft !== null
          ? "Пауза между запросами — продолжу сам"
          : null
        : ctx.total === 0
          ? "Нечего собирать — добавьте сбор"
          : ctx.paused > 0
            ? "Все сборы на паузе"
            : "Все сборы готовы";
    return { label: "Ждёт", tone: "faded", live: false, caption, running: true };
  }
  const reason = robot.pause_reason;
  const caption = pauseCaption(reason, ctx.resumeAt, ctx.now);
  if (reason && temporaryReasons.has(reason)) return { label: "Ждёт", tone: "warning", live: false, caption, running: true };
  const tone: Tone = reason && reason !== "llm_unreachable" ? "error" : "warning";
  return { label: "Пауза", tone, live: false, caption, running: true };
}
