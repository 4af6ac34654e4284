import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { GivePackProvider } from "../../../features/givePack";
import { ApiError } from "../../../lib/apiError";
import { createQueryClient } from "../../../lib/queries/client";
import type { Caller, StaffAlert, StaffOverview, StaffPack } from "../../../lib/records";
import { StaffPage } from "../StaffPage";

afterEach(() => {
  removeFakeServer();
  vi.restoreAllMocks();
});

const now = new Date().toISOString();

const overview: StaffOverview = {
  totals: {
    callers_on_line: 1,
    callers_active: 1,
    calls_today: 4,
    talks_today: 1,
    leads_in_work: 30,
    leads_in_pool: 12,
    archive_due: 3,
  },
  open_alerts: 1,
  bot: { state: "online", username: "tes_bot", link: "https://t.me/tes_bot", last_poll_ok_at: now },
  admins: [],
  unknown_attempts: [],
};

const caller: Caller = {
  id: 5,
  name: "Вера Ланская",
  username: "vera_demo",
  tg_name: null,
  state: "active",
  bound: true,
  online: true,
  last_seen_at: now,
  paused_by: null,
  pause_reason: null,
  max_touches: 20,
  open_alerts: 1,
  today: { calls: 4, touches: 3, talks: 1 },
  queue: { total: 30, due_now: 2 },
};

const alert: StaffAlert = {
  id: 7,
  caller_id: 5,
  caller_name: "Вера Ланская",
  caller_username: "vera_demo",
  rule: "fast_statuses",
  title: "fast_statuses",
  details: { statuses: 9 },
  severity: "warning",
  auto_paused: false,
  created_at: now,
  resolution: null,
  resolved_by: null,
  resolved_at: null,
};

const pack: StaffPack = {
  id: 3,
  name: "Стоматологии · Москва",
  caller_id: null,
  caller_name: null,
  lead_count: 12,
  fresh: 12,
  retry: 0,
  talked: 0,
  archived: 0,
  due_now: 0,
  reason: null,
  created_at: now,
  assigned_at: null,
};

const answers = {
  "GET /me": { name: "Владелец", role: "owner", key_id: 1, legacy: false },
  "GET /staff/overview": overview,
  "GET /staff/callers": { items: [caller] },
  "GET /staff/alerts": { items: [alert] },
  "GET /staff/packs": { items: [pack] },
};

function show(routes: Record<string, unknown>) {
  installFakeServer(routes);
  return renderFrame(
    <GivePackProvider>
      <StaffPage />
    </GivePackProvider>,
    createQueryClient(),
    "/staff",
  );
}

const card = (slot: string) => document.querySelector<HTMLElement>(`[data-slot=${slot}]`);

// The cards that must keep drawing while another one fails.
async function expectCards(except: string) {
  const shown: Record<string, () => Promise<unknown>> = {
    alerts: () => screen.findByText("ставит статусы, не дожидаясь звонка"),
    callers: () => waitFor(() => within(card("callers-card") as HTMLElement).getByRole("link", { name: "Вера Ланская" })),
    pool: () => screen.findByRole("button", { name: "Выдать «Стоматологии · Москва»" }),
  };
  for (const [name, find] of Object.entries(shown)) if (name !== except) await find();
  await waitFor(() => expect(card("bot-card")?.textContent).toContain("@tes_bot"));
  expect(card("archive-card")?.textContent).toContain("можно вернуть в работу");
}

describe("staff console cards", () => {
  it.each([
    ["callers", "GET /staff/callers", () => card("callers-card")],
    ["pool", "GET /staff/packs", () => card("pool-card")],
    ["alerts", "GET /staff/alerts", () => screen.queryByText(/^Предупреждения не загрузились:/)?.closest<HTMLElement>("[role]") ?? null],
  ] as const)("%s: a failed request fails that card alone, and its retry keeps the failure in place", async (name, route, place) => {
    let fail = true;
    show({
      ...answers,
      [route]: () => (fail ? new ApiError(503, "unavailable") : new Promise<never>(() => {})),
    });
    await expectCards(name);
    const failed = await waitFor(
      () => {
        const element = place();
        expect(element?.textContent).toMatch(/Сервер ответил ошибкой|сервер ответил ошибкой/);
        return element as HTMLElement;
      },
      { timeout: 10_000 },
    );

    // The retry hangs: the failure stays with a busy button, no placeholders come back.
    fail = false;
    fireEvent.click(await within(failed).findByRole("button", { name: "Повторить" }, { timeout: 10_000 }));
    await within(failed).findByRole("button", { name: "Минутку…" });
    expect(failed.textContent).toMatch(/ответил ошибкой/);
    expect(failed.querySelector("[data-slot=staff-list-skeleton]")).toBeNull();
  });

  it("a card that cannot draw its answer fails alone and comes back with the next good answer", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let broken = true;
    show({
      ...answers,
      "GET /staff/callers": () => (broken ? { items: [{ ...caller, today: null }] } : { items: [caller] }),
    });
    await expectCards("callers");
    const callers = await waitFor(() => {
      const element = card("callers-card");
      expect(element).not.toBeNull();
      return element as HTMLElement;
    });
    const retry = await within(callers).findByRole("button", { name: "Повторить" });
    expect(within(callers).queryByRole("link", { name: "Вера Ланская" })).toBeNull();

    broken = false;
    fireEvent.click(retry);
    await waitFor(() => within(card("callers-card") as HTMLElement).getByRole("link", { name: "Вера Ланская" }));
  });
});
