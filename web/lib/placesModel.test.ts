// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  collectProgress,
  districtLabel,
  enrichmentSignature,
  findingValue,
  formatRating,
  formatUsd,
  funnelBuckets,
  groupBusinessTypes,
  handoffText,
  localWorkbookName,
  lookupFinished,
  methodStateText,
  modelDisplayName,
  modelIdOf,
  modelVendor,
  orderOkrugs,
  orderSources,
  otherPhones,
  pauseCaption,
  pickSelectedRows,
  pilotRunsShown,
  placesFilterOf,
  resumeWhen,
  robotResumeTime,
  robotStatus,
  selectionName,
  sortDistricts,
  sourceStatus,
  spendPercent,
  sumCounts,
  targetIdempotencyKey,
  targetStatus,
  unitCostText,
  waitsForAnswer,
  workbookRow,
  type EnrichmentMethod,
  type RobotContext,
} from "./placesModel";
import type { PilotRun, PlaceRow, PlacesOverview, PlacesSummaryCounts, PlacesTarget } from "./records";

// Local wall-clock moments, so the cases hold in any time zone.
const at = (day: number, hour: number, minute = 0) => new Date(2026, 2, day, hour, minute);
const now = at(5, 12);
const iso = (date: Date) => date.toISOString();

describe("resumeWhen and pauseCaption", () => {
  it.each([
    [null, null],
    ["не дата", null],
    [iso(at(5, 11)), "скоро"],
    [iso(at(5, 14, 30)), "в 14:30"],
    [iso(at(6, 0)), "завтра"],
    [iso(at(6, 9)), "завтра в 09:00"],
    [iso(at(8, 9)), "8 марта"],
  ])("resumeWhen(%j) → %j", (moment, text) => {
    expect(resumeWhen(moment, now)).toBe(text);
  });

  it.each([
    [null, iso(at(5, 14)), null],
    ["llm_rate", iso(at(5, 14, 30)), "Нейросети просят подождать — продолжу в 14:30"],
    ["llm_key", iso(at(5, 14, 30)), "Нейросети не принимают ключ"],
    ["yandex_errors", iso(at(5, 11)), "Яндекс Карты не разбираются — пауза на час"],
    ["yandex_captcha", null, "Яндекс попросил капчу"],
    ["daily_quota", null, "Дневной лимит мест исчерпан — продолжу завтра"],
    ["something_new", null, "Робот на паузе"],
  ])("pauseCaption(%s, %j)", (reason, until, text) => {
    expect(pauseCaption(reason, until, now)).toBe(text);
  });
});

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

const source = (over: Partial<PlacesOverview["resources"][number]>) => ({
  code: "yandex",
  label: "",
  state: "ok",
  reason: null,
  paused_until: null,
  requests_today: 0,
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

describe("sourceStatus", () => {
  it.each([
    [source({ state: "ok", requests_today: 1840 }), ["Яндекс Карты", "success", "1\u00a0840 запросов сегодня", null]],
    [
      source({ code: "sites", state: "waiting", requests_today: 2 }),
      ["Сайты", "information", "Пауза между запросами · 2 запроса сегодня", null],
    ],
    [
      source({ state: "paused", reason: "yandex_errors", paused_until: iso(at(5, 13)) }),
      ["Яндекс Карты", "warning", "Яндекс Карты не разбираются — продолжу в 13:00", "ошибки до 13:00"],
    ],
    [
      source({ code: "llm", state: "paused", reason: "llm_credits", paused_until: iso(at(5, 13)) }),
      ["Нейросети", "error", "Кончились деньги на нейросети", "нет денег"],
    ],
    [
      source({ code: "egrul", state: "paused", reason: "egrul_captcha", paused_until: iso(at(6, 9)) }),
      ["ЕГРЮЛ", "warning", "Сайт налоговой попросил капчу — продолжу завтра в 09:00", "капча до завтра 09:00"],
    ],
    [
      source({ code: "llm", state: "paused", reason: "budget_month", paused_until: iso(at(6, 0)) }),
      ["Нейросети", "error", "Месячный бюджет на нейросети исчерпан — продолжу завтра", "бюджет исчерпан до завтра"],
    ],
    [
      source({ code: "x", label: "Свой", state: "paused", reason: "region_blocked", paused_until: iso(at(9, 0)) }),
      ["Свой", "warning", "Нет связи — продолжу 9 марта", "нет связи до 9 марта"],
    ],
    [source({ code: "x", state: "paused", reason: "odd" }), ["x", "warning", "Источник на паузе", "пауза"]],
    [source({ code: "twogis", state: "off" }), ["2ГИС", "faded", "Выключено", null]],
  ])("%j", (s, [label, tone, note, short]) => {
    const status = sourceStatus(s, now);
    expect([status.label, status.tone, status.note, status.short]).toEqual([label, tone, note, short]);
  });

  it("orders sources by the fixed list, others after in the server's order", () => {
    const codes = ["z", "llm", "egrul", "a", "yandex", "sites", "twogis"].map((code) => ({ code }));
    expect(orderSources(codes).map((s) => s.code)).toEqual(["yandex", "twogis", "sites", "egrul", "llm", "z", "a"]);
  });
});

const target = (over: Partial<PlacesTarget> = {}, collect: Partial<PlacesTarget["collect"]> = {}): PlacesTarget =>
  ({
    id: 1,
    city_code: "moscow",
    city_name: "Москва",
    business_type_code: "private_school",
    business_type_label: "Частные школы",
    state: "active",
    priority: 100,
    created_at: iso(now),
    collect: { state: "running", tiles_total: 40, tiles_done: 12, tiles_incomplete: 0, last_collected_at: null, next_at: null, ...collect },
    counts: { places: 10 } as PlacesTarget["counts"],
    spent_usd: "1",
    work_left: 3,
    ...over,
  }) as PlacesTarget;

describe("targets", () => {
  it.each([
    [target({ state: "paused" }), true, "Пауза"],
    [target({ state: "done" }), true, "Готов"],
    [target({ work_left: 0 }, { state: "done" }), false, "Готов"],
    [target({ counts: { places: 0 } as PlacesTarget["counts"] }, { state: "pending" }), true, "В очереди"],
    [target(), true, "Идёт"],
    [target(), false, null],
  ])("status %#", (t, working, label) => {
    expect(targetStatus(t, working)?.label ?? null).toBe(label);
  });

  it.each([
    [{ state: "done", next_at: iso(at(8, 9)) }, "Карта собрана · снова 8 марта"],
    [{ state: "done", next_at: null }, null],
    [{ state: "incomplete", tiles_incomplete: 3 }, "Карта: 3 участка не дочитаны"],
    [{ state: "incomplete", tiles_incomplete: 21 }, "Карта: 21 участок не дочитан"],
    [{ state: "incomplete", tiles_incomplete: 0 }, "Карта собрана не вся"],
    [{ state: "running", tiles_done: 12, tiles_total: 41 }, "Карта: 12 из 41 участка"],
    [{ state: "running", tiles_done: 2, tiles_total: 40 }, "Карта: 2 из 40 участков"],
    [{ state: "pending", tiles_total: 0 }, null],
  ])("progress %j", (collect, text) => {
    expect(collectProgress(target({}, collect).collect, now)).toBe(text);
  });

  it("counts each funnel stage once even when counters are not monotone", () => {
    const { buckets, rest, total } = funnelBuckets({
      places: 100,
      reviews_done: 50,
      sites_done: 30,
      director_found: 5,
      director_phone: 8,
    } as PlacesTarget["counts"]);
    expect(buckets.map((b) => b.value)).toEqual([8, 0, 22, 20]);
    expect([rest, total]).toEqual([50, 100]);
  });

  it("makes the same key for the same pair on the same day", () => {
    expect(targetIdempotencyKey("Moscow City", "private_school", at(5, 9))).toBe("arkvel-places-moscow-city-private-school-20260305");
    expect(targetIdempotencyKey("Moscow City", "private_school", at(5, 23))).toBe(
      targetIdempotencyKey("Moscow City", "private_school", at(5, 9)),
    );
    expect(targetIdempotencyKey("Москва", "--", at(5, 9))).toBe("arkvel-places-x-x-20260305");
    expect(targetIdempotencyKey("a".repeat(50), "b", at(5, 9))).toBe(`arkvel-places-${"a".repeat(40)}-b-20260305`);
  });

  it("groups business types by label, joining an earlier group of the same label", () => {
    const groups = groupBusinessTypes([
      { code: "a", label: "A", group: "Образование" },
      { code: "b", label: "B", group: " Медицина " },
      { code: "c", label: "C", group: "Образование" },
      { code: "d", label: "D", group: "" },
    ]);
    expect(groups.map((g) => [g.label, g.types.map((t) => t.code)])).toEqual([
      ["Образование", ["a", "c"]],
      ["Медицина", ["b"]],
      [null, ["d"]],
    ]);
  });
});

describe("money", () => {
  it.each([
    [0.0345, "$0,0345"],
    [0.05, "$0,05"],
    [12.5, "$12,50"],
    [5, "$5"],
    [2, "$2"],
    [-3, "\u2212$3"],
    ["1.24", "$1,24"],
    [1234.5, "$1\u00a0234,50"],
    [null, "—"],
    ["", "—"],
    [Number.NaN, "—"],
  ])("formatUsd(%j) → %s", (amount, text) => {
    expect(formatUsd(amount)).toBe(text);
  });

  it.each([
    ["1", "2", 50],
    [3, 2, 100],
    [-1, 2, 0],
    [1, 0, 0],
    ["x", "2", 0],
  ])("spendPercent(%j, %j) → %d", (spent, limit, percent) => {
    expect(spendPercent(spent, limit)).toBe(percent);
  });
});

describe("model comparison", () => {
  const run = (id: number, created: string, rows: number): PilotRun =>
    ({ id, created_at: created, state: "done", rows: Array.from({ length: rows }, () => ({})) }) as unknown as PilotRun;

  it("shows the newest run with rows and calls a newer one fresh", () => {
    const runs = [run(1, "2026-03-01", 3), run(2, "2026-03-05", 0), run(3, "2026-02-01", 2)];
    const { shown, fresh } = pilotRunsShown(runs);
    expect([shown?.id, fresh?.id]).toEqual([1, 2]);
    expect(pilotRunsShown([run(1, "2026-03-01", 3)]).fresh).toBeNull();
    expect(pilotRunsShown([])).toEqual({ shown: null, fresh: null });
  });

  it.each([
    ["openai/gpt-4o-mini", "GPT-4o Mini", "openai"],
    ["extract:deepseek/deepseek-chat", "DeepSeek Chat", "deepseek"],
    ["search:z-ai/glm-4.5:exa", "GLM-4.5", "zhipu"],
    ["google/gemma-3", "gemma-3", null],
    ["google/gemini-2.5-flash", "Gemini 2.5 Flash", "gemini"],
    ["mistral/large-2", "large-2", null],
    ["x-ai/grok-4", "Grok 4", "grok"],
  ])("%s reads %s", (model, name, vendor) => {
    expect(modelDisplayName(model)).toBe(name);
    expect(modelVendor(model)).toBe(vendor);
  });

  it("strips purpose and search parts from a model id", () => {
    expect(modelIdOf("search:deepseek/deepseek-chat:native")).toBe("deepseek/deepseek-chat");
    expect(modelIdOf("")).toBeNull();
  });
});

const counts = (places: number, rating: number | null, anyMobile?: number): PlacesSummaryCounts =>
  ({
    places,
    with_site: 1,
    director_found: 1,
    director_phone: 1,
    ...(anyMobile === undefined ? {} : { any_mobile: anyMobile }),
    avg_rating: rating,
    low_reply: 0,
    negative_12m: 0,
    closed: 0,
  }) as PlacesSummaryCounts;

describe("districts", () => {
  it("orders Moscow's okrugs whatever the server's order, unknown ones after in that order", () => {
    const shorts = ["ЗАО", "Х", "ЗелАО", "ВАО", "ТАО", "САО", "А", "ЦАО"];
    expect(orderOkrugs(shorts.map((short) => ({ short }))).map((o) => o.short)).toEqual([
      "ЦАО",
      "САО",
      "ВАО",
      "ЗАО",
      "ЗелАО",
      "ТАО",
      "Х",
      "А",
    ]);
  });

  it.each([
    ["район Хамовники", "Хамовники"],
    ["  Басманный   район ", "Басманный"],
    ["Поселение  Внуковское", "Внуковское"],
    ["муниципальный округ Арбат", "Арбат"],
    ["район", "район"],
    ["", "—"],
  ])("districtLabel(%j) → %j", (name, label) => {
    expect(districtLabel(name)).toBe(label);
  });

  it("sorts districts by their label in Russian order", () => {
    const names = ["район Хамовники", "Басманный район", "район Арбат", "Ёлкино"];
    expect(sortDistricts(names.map((name) => ({ name }))).map((d) => d.name)).toEqual([
      "район Арбат",
      "Басманный район",
      "Ёлкино",
      "район Хамовники",
    ]);
  });

  it("sums the summary with a rating weighted by places", () => {
    const summary = {
      target_id: 1,
      okrugs: [
        { name: "", short: "ЦАО", counts: counts(30, 4.9, 2), districts: [] },
        { name: "", short: "САО", counts: counts(10, 4.1), districts: [] },
        { name: "", short: "ВАО", counts: counts(0, 1), districts: [] },
      ],
      unassigned: counts(5, null, 1),
    };
    const sum = sumCounts(summary);
    expect([sum.places, sum.any_mobile, sum.avg_rating, sum.director_found]).toEqual([45, 3, 4.7, 4]);
    expect(formatRating(sum.avg_rating)).toBe("4,7");
    const none = sumCounts({ ...summary, okrugs: [summary.okrugs[1]!], unassigned: counts(0, null) });
    expect(none.any_mobile).toBeNull();
    expect(sumCounts(null)).toMatchObject({ places: 0, avg_rating: null, any_mobile: null });
  });
});

describe("list filter, hand-off and names", () => {
  it("sends a phone kind only with the tab found", () => {
    expect(placesFilterOf(1, { districtId: 7, tab: "found", kind: "mobile", lowRating: true })).toEqual({
      target_id: 1,
      district_id: 7,
      phone: "found",
      phone_kind: "mobile",
      rating_below: 4.8,
    });
    expect(placesFilterOf(1, { districtId: null, tab: "missing", kind: "mobile", lowRating: false })).toEqual({
      target_id: 1,
      district_id: null,
      phone: "missing",
      phone_kind: null,
      rating_below: null,
    });
  });

  const result = { organization_ids: [], places: 3, ready: 0, waiting_head_inn: 0, without_inn: 0, without_head_inn: 0, closed: 0 };
  it.each([
    [
      { ...result, waiting_head_inn: 3 },
      "warning",
      "Отправить в BotHub пока некого: 3 ждут ИНН директора из налоговой — робот достанет его сам, отправьте их позже тем же выбором.",
    ],
    [result, "warning", "Отправить в BotHub пока некого."],
    [
      { ...result, organization_ids: [1, 2], without_inn: 1, closed: 1 },
      "information",
      "В BotHub уходят 2 компании. Остальные: у 1 не нашёлся ИНН компании — BotHub их не найдёт; 1 закрыто.",
    ],
    [
      { ...result, organization_ids: [1], without_head_inn: 2 },
      "information",
      "В BotHub уходит 1 компания. Остальные: у 2 в выписке нет директора с личным ИНН.",
    ],
    [{ ...result, organization_ids: [1, 2, 3, 4, 5] }, "information", "В BotHub уходят 5 компаний."],
  ])("handoffText %#", (answer, tone, text) => {
    expect(handoffText(answer)).toEqual({ tone, text });
  });

  const t = { business_type_label: "Частные школы", city_name: "Москва" };
  it.each([
    ["Хамовники", 2, { tab: "all", kind: "any", lowRating: false }, "Частные школы · Москва · Хамовники · 2 места · 5 марта"],
    [
      null,
      null,
      { tab: "found", kind: "mobile", lowRating: true },
      "Частные школы · Москва · с телефоном · мобильные · рейтинг ниже 4,8 · 5 марта",
    ],
    [null, null, { tab: "missing", kind: "mobile", lowRating: false }, "Частные школы · Москва · телефон не нашли · 5 марта"],
    [null, null, { tab: "all", kind: "any", lowRating: false }, "Частные школы · Москва · 5 марта"],
  ] as const)("selectionName %#", (district, chosen, choice, name) => {
    expect(selectionName(t, district, chosen, choice, now)).toBe(name);
  });

  it("cuts the selection name to 160 characters", () => {
    expect(
      selectionName({ business_type_label: "Ш".repeat(200), city_name: "М" }, null, 1, { tab: "all", kind: "any", lowRating: false }, now),
    ).toHaveLength(160);
  });
});

const place = (id: number, over: Partial<PlaceRow> = {}): PlaceRow =>
  ({
    id,
    title: `Место ${id}`,
    rating: null,
    director: null,
    org_mobile: null,
    org_mobile_source: null,
    call_reason: null,
    org_phone: null,
    phones: [],
    ...over,
  }) as PlaceRow;

const director = (over: Partial<NonNullable<PlaceRow["director"]>>) =>
  ({
    fio: null,
    post: null,
    phone: null,
    phone_kind: null,
    phone_shared: false,
    email: null,
    reliability: null,
    ...over,
  }) as PlaceRow["director"];

describe("workbook rows", () => {
  it.each([
    ["only a name", place(1, { rating: 0 }), ["Место 1", null, null, null, null, null, null]],
    [
      "a named director with a mobile",
      place(2, {
        rating: 4.75,
        director: director({ fio: "Иванова Анна", phone: " +7 900 1 ", phone_kind: "mobile", email: " a@b.example " }),
        call_reason: " повод ",
      }),
      ["Место 2", 4.75, "Иванова Анна", "+7 900 1", "Мобильный директора", "a@b.example", "повод"],
    ],
    [
      "a named director without a kind",
      place(3, { rating: "4.1", director: director({ fio: "Петров", phone: "+7 495 1" }) }),
      ["Место 3", 4.1, "Петров", "+7 495 1", "Городской, общий", null, null],
    ],
    [
      "a named director without a phone, the place's mobile from its site",
      place(4, { director: director({ fio: "Петров" }), org_mobile: "+7 900 2", org_mobile_source: "site" }),
      ["Место 4", null, "Петров", "+7 900 2", "Мобильный организации · с сайта", null, null],
    ],
    [
      "a director without a name but with a phone",
      place(5, { director: director({ phone: "+7 900 3", email: "x@y" }), org_mobile: "+7 900 4" }),
      ["Место 5", null, null, null, null, null, null],
    ],
    [
      "no director, the place's mobile of an unknown source",
      place(6, { org_mobile: "+7 900 5", org_mobile_source: "2gis" }),
      ["Место 6", null, null, "+7 900 5", "Мобильный организации", null, null],
    ],
  ])("%s", (_, p, row) => {
    expect(workbookRow(p)).toEqual(row);
  });

  it("picks chosen rows in shown order, then the rest in the order chosen", () => {
    const shown = [place(1), place(2), place(3)];
    const seen = new Map([4, 5, 1, 2, 3].map((id) => [id, place(id)]));
    const picked = pickSelectedRows([5, 3, 9, 1, 4], shown, seen);
    expect(picked.map((p) => p.id)).toEqual([1, 3, 5, 4]);
  });

  it("names the file after the target, the count and the day", () => {
    expect(localWorkbookName({ business_type_label: "Частные школы", city_name: "Москва" }, 2, at(5, 9))).toBe(
      "Гео сбор — Частные школы — Москва — 2 места — 05.03.2026.xlsx",
    );
    expect(localWorkbookName({ business_type_label: "А", city_name: "Б" }, 1, at(5, 9))).toContain("— 1 место —");
  });
});

const method = (over: Partial<EnrichmentMethod>): EnrichmentMethod =>
  ({
    method_code: "bothub",
    available: false,
    blocked_reason: null,
    state: "none",
    unit_cost: null,
    currency: null,
    phase: null,
    pause_reason: null,
    job_id: null,
    requested_at: null,
    queue_ahead: null,
    eta_at: null,
    finished_at: null,
    ...over,
  }) as EnrichmentMethod;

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

  it.each([
    ["legal_name", 'ООО "Мерориум"', "ООО «Мерориум»"],
    ["legal_name", '000 "Ромашка', "ООО «Ромашка»"],
    ["legal_name", "АНО «Школа»", "АНО «Школа»"],
    ["legal_name", "  ", "  "],
    ["fio", 'Иванов "Иван"', 'Иванов "Иван"'],
    ["phone", "+7 495 111-22-33", "+7 495 111-22-33"],
  ])("findingValue(%s, %j) → %j", (field, value, shown) => {
    expect(findingValue(field, value)).toBe(shown);
  });

  it("lists other phones once, without the place's own mobile", () => {
    expect(
      otherPhones({
        org_phone: "8 (495) 111-22-33",
        phones: ["+7 495 111-22-33", "", "+7 900 000-00-01", "112", " 112 ", "+7 812 000-00-00"],
        org_mobile: "+79000000001",
      }),
    ).toEqual(["8 (495) 111-22-33", "112", "+7 812 000-00-00"]);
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
