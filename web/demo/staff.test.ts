// @vitest-environment node
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type {
  ArchivePage,
  BotAdmin,
  Caller,
  CallerDetail,
  CallerTouch,
  CursorPage,
  Invite,
  PackPreview,
  PacksCreated,
  StaffAlert,
  StaffOverview,
  StaffPack,
} from "../lib/records";
import { moscowMinutes } from "./context";
import { DemoHarness, errorParts } from "./demoHarness";
import { universe } from "./registry";

// Each test file builds the 12480 sample companies afresh; a busy machine needs the time.
// 12:00 in Moscow.
const start = new Date("2026-03-10T09:00:00Z");

beforeEach(() => {
  vi.useFakeTimers({ now: start });
});

afterEach(() => {
  vi.useRealTimers();
});

const callers = async (h: DemoHarness) => (await h.get<{ items: Caller[] }>("/staff/callers")).items;
const packs = async (h: DemoHarness, query: Record<string, string | number | boolean> = {}) =>
  (await h.get<{ items: StaffPack[] }>("/staff/packs", query)).items;

async function touchesOf(h: DemoHarness, id: number): Promise<CallerTouch[]> {
  const all: CallerTouch[] = [];
  let cursor: string | null = null;
  do {
    const page: CursorPage<CallerTouch> = await h.get(`/staff/callers/${id}/touches`, { kind: "all", cursor });
    all.push(...page.items);
    cursor = page.next_cursor;
  } while (cursor !== null);
  return all;
}

describe("the staff world", () => {
  it("starts with four callers, seven packs, four alerts, three admins and two unknown users", async () => {
    const h = new DemoHarness();
    const list = await callers(h);
    expect(list.map((c) => [c.id, c.state, c.bound])).toEqual([
      [10, "active", true],
      [11, "active", true],
      [12, "invited", false],
      [13, "paused", true],
    ]);
    expect(list[3]?.paused_by).toBe("bot");
    const open = await packs(h);
    expect(open).toHaveLength(6);
    expect((await packs(h, { pool: true })).map((p) => p.caller_id)).toEqual([null]);
    const overview = await h.get<StaffOverview>("/staff/overview");
    expect(overview).toMatchObject({ open_alerts: 2, bot: { state: "online" } });
    expect(overview.admins).toHaveLength(3);
    expect(overview.unknown_attempts).toHaveLength(2);
    expect(overview.totals.callers_active).toBe(2);
    expect(overview.totals.callers_on_line).toBe(1);
    expect((await h.get<{ items: StaffAlert[] }>("/staff/alerts", { state: "all" })).items).toHaveLength(4);
  });

  it("lays touches backwards in gaps of 90 to 420 s, never before 09:00 but on the evening before", async () => {
    const h = new DemoHarness();
    let jumps = 0;
    for (const id of [10, 11, 13]) {
      const times = (await touchesOf(h, id)).map((t) => Date.parse(t.at)).sort((a, b) => a - b);
      expect(times.length).toBeGreaterThan(10);
      for (let i = 1; i < times.length; i++) {
        const earlier = times[i - 1] as number;
        const gap = ((times[i] as number) - earlier) / 1000;
        expect(moscowMinutes(earlier)).toBeGreaterThanOrEqual(9 * 60);
        if (gap > 420) {
          jumps++;
          // The earlier touch is the evening one, between 19:30 and 19:54 + 420 s.
          expect(moscowMinutes(earlier)).toBeGreaterThanOrEqual(19 * 60 + 30);
        } else {
          expect(gap).toBeGreaterThanOrEqual(90);
        }
      }
    }
    expect(jumps).toBeGreaterThan(0);
  });

  it("shows the bot offline and three more open alerts under the switches; never answers under hang", async () => {
    const h = new DemoHarness({ switches: { "demo-staff": "offline" } });
    expect((await h.get<StaffOverview>("/staff/overview")).bot.state).toBe("offline");
    h.switches.set("demo-staff", "alerts");
    const open = (await h.get<{ items: StaffAlert[] }>("/staff/alerts", { state: "open" })).items;
    expect(open).toHaveLength(5);
    const created = open.map((a) => Date.parse(a.created_at));
    expect(created).toEqual([...created].sort((a, b) => b - a));
    h.switches.set("demo-staff", "hang");
    expect(await h.stillPending(h.request("GET", "/staff/callers"), 60000)).toBe(true);
    expect(await new DemoHarness({ switches: { "demo-staff": "empty" } }).get<{ items: Caller[] }>("/staff/callers")).toEqual({
      items: [],
    });
  });
});

describe("validation", () => {
  it.each([
    ["POST", "/staff/callers", { telegram: "@new_demo", max_touches: 4 }, 422, "max_touches: 5..40"],
    ["POST", "/staff/callers", { telegram: "@new_demo", max_touches: 12.5 }, 422, "max_touches: 5..40"],
    ["POST", "/staff/callers", { telegram: "@new_demo", name: "я".repeat(81) }, 422, "name: at most 80 characters"],
    ["POST", "/staff/callers", { telegram: "no such name" }, 409, "Укажите имя в Telegram через @ или ссылку на профиль"],
    ["POST", "/staff/callers/10/update", { name: "" }, 422, "name: 1..80 characters"],
    ["POST", "/staff/callers/10/update", { name: "   " }, 409, "Имя не может быть пустым"],
    ["POST", "/staff/callers/10/update", { max_touches: 41 }, 422, "max_touches: 5..40"],
    ["POST", "/staff/callers/12/pause", {}, 409, "Поставить на паузу можно только работающего сотрудника"],
    ["POST", "/staff/callers/10/resume", undefined, 409, "Сотрудник не на паузе"],
    ["POST", "/staff/callers/10/block", { confirmation: "block" }, 422, "confirmation: BLOCK is required"],
    ["POST", "/staff/callers/10/unblock", undefined, 409, "Сотрудник не заблокирован"],
    ["POST", "/staff/callers/99/resume", undefined, 404, "Caller not found"],
    ["POST", "/staff/packs/preview", { caller_ids: [] }, 422, "source is required"],
    [
      "POST",
      "/staff/packs/preview",
      { source: { kind: "archive", lead_ids: [] }, caller_ids: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11] },
      422,
      "caller_ids: at most 10",
    ],
    ["POST", "/staff/packs/999/close", undefined, 404, "Pack not found"],
    ["POST", "/staff/packs/100/transfer", { caller_id: 10 }, 409, "База уже у этого сотрудника"],
    ["POST", "/staff/alerts/600/resolve", { action: "later" }, 422, "action: ok, pause or block"],
    ["POST", "/staff/admins", { telegram: "a b" }, 409, "Не похоже на имя в Telegram"],
    ["POST", "/staff/admins/nobody_demo/disable", undefined, 404, "Admin not found"],
    ["GET", "/staff/search", undefined, 409, "Не похоже на российский номер"],
  ] as const)("%s %s %j answers %i %s", async (method, path, body, status, detail) => {
    const h = new DemoHarness();
    const query = path === "/staff/search" ? { phone: "+1 555 0100" } : undefined;
    expect(errorParts(await h.failure(h.request(method, path, { body, query })))).toEqual({ status, code: null, detail });
  });

  it("refuses a caller whose user name is already taken", async () => {
    const h = new DemoHarness();
    const taken = (await callers(h))[0]?.username;
    if (!taken) throw new Error("the first caller has no user name");
    const error = await h.failure(h.request("POST", "/staff/callers", { body: { telegram: `https://t.me/${taken}` } }));
    expect(errorParts(error)).toEqual({ status: 409, code: null, detail: `@${taken} уже есть среди сотрудников` });
  });

  it("refuses the bot admins to a member", async () => {
    const h = new DemoHarness({ switches: { "demo-me": "member" } });
    expect(errorParts(await h.failure(h.request("GET", "/staff/admins")))).toEqual({
      status: 403,
      code: "forbidden",
      detail: "Owner access required",
    });
  });
});

describe("callers", () => {
  it("binds a user who pressed start within seven days at once; invites anyone else", async () => {
    const h = new DemoHarness();
    const pressed = await h.post<{ caller: Caller; invite: Invite }>("/staff/callers", {
      telegram: "@Kirill_Tarnor_Demo",
      name: "Кирилл",
      max_touches: 20,
    });
    expect(pressed.caller).toMatchObject({ id: 14, state: "active", bound: true, username: "kirill_tarnor_demo" });
    const late = await h.post<{ caller: Caller; invite: Invite }>("/staff/callers", { telegram: "olga_sevkar_demo", name: "" });
    expect(late.caller).toMatchObject({ state: "invited", bound: false, max_touches: 20 });
    expect(late.invite.link).toMatch(/^https:\/\/t\.me\/tesmara_demo_bot\?start=[A-HJ-NP-Za-km-z2-9_-]{24}$/);
    expect(late.invite.text).toContain(late.invite.link);
    expect((await h.get<StaffOverview>("/staff/overview")).unknown_attempts.map((a) => a.username)).toEqual(["olga_sevkar_demo"]);
  });

  it("releases a blocked caller's two packs into the common pool", async () => {
    const h = new DemoHarness();
    const before = await packs(h, { caller_id: 10 });
    expect(before).toHaveLength(2);
    const released = await h.post<{ released_packs: number; released_leads: number }>("/staff/callers/10/block", { confirmation: "BLOCK" });
    expect(released).toEqual({ released_packs: 2, released_leads: before.reduce((sum, p) => sum + p.fresh + p.retry, 0) });
    expect((await packs(h, { pool: true })).map((p) => p.id).sort()).toEqual([100, 101, 104]);
    const again = await h.failure(h.request("POST", "/staff/callers/10/block", { body: { confirmation: "BLOCK" } }));
    expect(again.detail).toBe("Сотрудник уже заблокирован");
    const transfer = await h.failure(h.request("POST", "/staff/packs/104/transfer", { body: { caller_id: 10 } }));
    expect(transfer.detail).toBe("Доступ закрыт — этому сотруднику базу передать нельзя");
    await h.post("/staff/callers/10/unblock");
    expect((await callers(h))[0]?.state).toBe("active");
  });

  it("pauses with the default reason and resumes", async () => {
    const h = new DemoHarness();
    await h.post("/staff/callers/11/pause", {});
    const detail = await h.get<CallerDetail>("/staff/callers/11", { period: "7d" });
    expect(detail.caller).toMatchObject({ state: "paused", pause_reason: "Пауза из программы" });
    expect(detail.stats.days).toHaveLength(7);
    await h.post("/staff/callers/11/resume");
    expect((await callers(h))[1]?.state).toBe("active");
  });

  it("resolves alerts by pausing, or by resuming a caller the bot paused; a resolved alert stays", async () => {
    const h = new DemoHarness();
    const ok = await h.post<StaffAlert>("/staff/alerts/600/resolve", { action: "ok" });
    expect(ok).toMatchObject({ resolution: "ok" });
    expect((await callers(h))[3]?.state).toBe("active");
    expect(await h.post<StaffAlert>("/staff/alerts/600/resolve", { action: "block" })).toEqual(ok);
    await h.post("/staff/alerts/602/resolve", { action: "pause" });
    expect((await callers(h))[1]).toMatchObject({ state: "paused", pause_reason: "Пауза по предупреждению" });
  });
});

// Companies 1000… with and without a mobile number.
const withMobile = () => universe().filter((c) => c.org.contacts_coverage.mobile && c.org.status === "active");
const registrySource = (ids: number[]) => ({ kind: "registry", filter: { organization_ids: ids } });

describe("giving packs", () => {
  it("reports too_many above 5000 selected, and creating it fails naming 5000", async () => {
    const h = new DemoHarness();
    const ids = universe()
      .slice(0, 5001)
      .map((c) => c.n);
    const preview = await h.post<PackPreview>("/staff/packs/preview", { source: registrySource(ids), caller_ids: [10] });
    expect(preview).toMatchObject({ selected: 5001, too_many: true });
    const error = await h.failure(
      h.request("POST", "/staff/packs", { body: { source: registrySource(ids), caller_ids: [10], name: "x", reason: "y" }, key: "k" }),
    );
    expect(errorParts(error)).toEqual({ status: 409, code: null, detail: "Слишком много за раз — больше 5000. Сузьте выбор." });
  });

  it("refuses to give when nobody has a free number, and refuses a blocked receiver", async () => {
    const h = new DemoHarness();
    const without = universe()
      .filter((c) => !c.org.contacts_coverage.mobile)
      .slice(0, 5)
      .map((c) => c.n);
    const error = await h.failure(
      h.request("POST", "/staff/packs", { body: { source: registrySource(without), caller_ids: [] }, key: "k" }),
    );
    expect(errorParts(error)).toEqual({ status: 409, code: null, detail: "Выдавать нечего: у выбранных нет свободных номеров" });
    await h.post("/staff/callers/11/block", { confirmation: "BLOCK" });
    const name = (await callers(h))[1]?.name;
    if (name === undefined) throw new Error("no second caller");
    const blocked = await h.failure(
      h.request("POST", "/staff/packs/preview", { body: { source: registrySource(without), caller_ids: [11] } }),
    );
    expect(errorParts(blocked)).toEqual({ status: 409, code: null, detail: `${name}: доступ закрыт — базу выдать нельзя` });
  });

  it("deals the numbers to the receivers in turn, once per key, and skips numbers already given", async () => {
    const h = new DemoHarness();
    const ids = withMobile()
      .slice(0, 7)
      .map((c) => c.n);
    const request = { source: registrySource(ids), caller_ids: [10, 11], name: "Реестр", reason: "Новые" };
    const created = await h.post<PacksCreated>("/staff/packs", request, "arkvel-staff-1");
    expect(created.preview).toMatchObject({ selected: 7, will_add: 7, by_kind: { director_mobile: 7 } });
    expect(created.packs.map((p) => [p.caller_id, p.lead_count])).toEqual([
      [10, 4],
      [11, 3],
    ]);
    expect(created.packs[0]?.name.startsWith("Реестр · ")).toBe(true);
    expect(await h.post<PacksCreated>("/staff/packs", request, "arkvel-staff-1")).toEqual(created);
    const again = await h.post<PackPreview>("/staff/packs/preview", request);
    expect(again.will_add).toBe(0);
    expect(again.skipped_with_callers.reduce((sum, s) => sum + s.count, 0)).toBe(7);
    const pack = (await packs(h, { caller_id: 10 })).find((p) => p.id === created.packs[0]?.id);
    expect(pack).toMatchObject({ lead_count: 4, fresh: 4, due_now: 4 });
  });

  it("archives what is left of a closed pack with the reason closed", async () => {
    const h = new DemoHarness();
    const before = (await h.get<ArchivePage>("/staff/archive")).counts?.closed ?? 0;
    const pack = (await packs(h)).find((p) => p.id === 105);
    await h.post("/staff/packs/105/close");
    expect((await h.get<ArchivePage>("/staff/archive")).counts?.closed).toBe(before + (pack?.fresh ?? 0) + (pack?.retry ?? 0));
    expect((await h.failure(h.request("POST", "/staff/packs/105/close"))).status).toBe(404);
  });
});

describe("archive", () => {
  it.each([
    ["no_answer", 60],
    ["not_target", 90],
    ["not_exists", 180],
  ])("returns a client archived as %s after %i days", async (reason, days) => {
    const h = new DemoHarness();
    const page = await h.get<ArchivePage>("/staff/archive", { reason });
    const waiting = page.items.find((l) => !l.due);
    if (!waiting?.revisit_at) throw new Error("no waiting client");
    expect(Date.parse(waiting.revisit_at) - Date.parse(waiting.archived_at)).toBe(days * 86400000);
    vi.setSystemTime(Date.parse(waiting.revisit_at) - 121);
    expect((await h.get<ArchivePage>("/staff/archive", { reason })).items.find((l) => l.lead_id === waiting.lead_id)?.due).toBe(false);
    vi.setSystemTime(Date.parse(waiting.revisit_at) - 120);
    const due = await h.get<ArchivePage>("/staff/archive", { reason, due: true });
    expect(due.items.map((l) => l.lead_id)).toContain(waiting.lead_id);
  });

  it("never returns a closed-pack client, and counts per reason and due", async () => {
    const h = new DemoHarness();
    const page = await h.get<ArchivePage>("/staff/archive");
    expect(page.items.length).toBeLessThanOrEqual(100);
    const ids = page.items.map((l) => l.lead_id);
    expect(ids).toEqual([...ids].sort((a, b) => b - a));
    const closed = page.items.filter((l) => l.reason === "closed");
    expect(closed.every((l) => !l.due && l.revisit_at === null)).toBe(true);
    const counts = page.counts;
    expect(counts?.due).toBe((await h.get<ArchivePage>("/staff/archive", { due: true })).items.length);
  });

  it("gives archived clients back to work out of the archive, a repeated one once", async () => {
    const h = new DemoHarness();
    const due = (await h.get<ArchivePage>("/staff/archive", { due: true })).items.slice(0, 3);
    const leadIds = [...due.map((l) => l.lead_id), due[0]?.lead_id];
    const created = await h.post<PacksCreated>("/staff/packs", { source: { kind: "archive", lead_ids: leadIds }, caller_ids: [11] }, "k");
    expect(created.preview).toMatchObject({ selected: 4, will_add: 3, duplicates: 1 });
    const after = (await h.get<ArchivePage>("/staff/archive")).items.map((l) => l.lead_id);
    expect(after).not.toContain(due[0]?.lead_id);
  });
});

describe("admins and search", () => {
  it("connects an admin who pressed start, disables one by name", async () => {
    const h = new DemoHarness();
    expect(await h.post<BotAdmin>("/staff/admins", { telegram: "@kirill_tarnor_demo" })).toEqual({
      username: "kirill_tarnor_demo",
      enabled: true,
      connected: true,
    });
    await h.post("/staff/admins/%40Gleb_Dorzar_Demo/disable");
    expect((await h.get<{ items: BotAdmin[] }>("/staff/admins")).items.find((a) => a.username === "gleb_dorzar_demo")?.enabled).toBe(false);
  });

  it("finds the clients with a number written any Russian way", async () => {
    const h = new DemoHarness();
    const phone = (await h.get<ArchivePage>("/staff/archive")).items[0]?.phone ?? "";
    const written = `8 (${phone.slice(2, 5)}) ${phone.slice(5, 8)}-${phone.slice(8, 10)}-${phone.slice(10)}`;
    const answer = await h.get<{ phone: string; items: { lead_id: number }[] }>("/staff/search", { phone: written });
    expect(answer.phone).toBe(phone);
    expect(answer.items.length).toBeGreaterThan(0);
  });
});
