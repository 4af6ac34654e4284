import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import type { ApiCall } from "../../../lib/apiClient";
import { ApiError } from "../../../lib/apiError";
import { createQueryClient } from "../../../lib/queries/client";
import type { Caller, PackPreview } from "../../../lib/records";
import { sampleCaller } from "../../../lib/__tests__/recordSamples";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { useGivePack, type GivePackRequest } from "../givePack";
import { GivePackProvider } from "../GivePackProvider";

const caller = (id: number, name: string): Caller => sampleCaller({ id, name, username: `user_${id}_demo`, online: true });

const callers = Array.from({ length: 12 }, (_, i) => caller(i + 1, `Сотрудник ${i + 1}`));

const preview = (will_add: number): PackPreview => ({
  will_add,
  selected: will_add,
  too_many: false,
  suggested_name: "Архив · 16 декабря",
  by_kind: { director_mobile: will_add, person_mobile: 0, director_direct: 0, office: 0 },
  per_caller: [],
  skipped_with_callers: [],
  skipped_in_pool: 0,
  no_phone: 0,
  archived: 0,
  closed: 0,
  duplicates: 0,
});

function Opener({ request }: { request: GivePackRequest }) {
  const give = useGivePack();
  return (
    <button type="button" onClick={() => give.open(request)}>
      открыть
    </button>
  );
}

function show(request: GivePackRequest, path = "/registry") {
  return renderFrame(
    <GivePackProvider>
      <Opener request={request} />
    </GivePackProvider>,
    createQueryClient(),
    path,
  );
}

const archive: GivePackRequest = { source: { kind: "archive", lead_ids: [7, 3] }, count: 2 };

const previewBodies = (server: ReturnType<typeof installFakeServer>) =>
  server.mock.calls
    .map(([call]) => call)
    .filter((call: ApiCall) => call.path === "/staff/packs/preview")
    .map((c) => c.options.body);

const chip = (name: string) => screen.getByRole("checkbox", { name: new RegExp(`^${name}( |$)`) });

describe("give-pack dialog", () => {
  // The dialog's code loads when it first opens; under fake timers that load
  // must already be done.
  beforeAll(async () => {
    await import("../GivePackDialog");
  });

  afterEach(() => {
    removeFakeServer();
    vi.useRealTimers();
  });

  describe("with fake timers", () => {
    beforeEach(() => {
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    });

    it("asks one preview for two receiver changes within 400 ms, for the final choice", async () => {
      const server = installFakeServer({
        "GET /staff/callers": { items: callers },
        "POST /staff/packs/preview": () => preview(2),
      });
      show(archive);
      fireEvent.click(screen.getByText("открыть"));
      // The dialog's code is in; it mounts once that promise has settled.
      await act(async () => {});
      await act(async () => {
        await vi.advanceTimersByTimeAsync(10);
      });
      expect(previewBodies(server)).toEqual([{ source: { kind: "archive", lead_ids: [7, 3] }, caller_ids: [] }]);
      fireEvent.click(chip("Сотрудник 5"));
      await act(async () => {
        await vi.advanceTimersByTimeAsync(200);
      });
      fireEvent.click(chip("Сотрудник 2"));
      await act(async () => {
        await vi.advanceTimersByTimeAsync(399);
      });
      expect(previewBodies(server)).toHaveLength(1);
      // The kept answer is not the current one: nothing can be given yet.
      expect(screen.getByRole<HTMLButtonElement>("button", { name: /^Выдать/ }).disabled).toBe(true);
      await act(async () => {
        await vi.advanceTimersByTimeAsync(1);
      });
      expect(previewBodies(server)).toEqual([
        { source: { kind: "archive", lead_ids: [7, 3] }, caller_ids: [] },
        { source: { kind: "archive", lead_ids: [7, 3] }, caller_ids: [2, 5] },
      ]);
      await act(async () => {
        await vi.advanceTimersByTimeAsync(10);
      });
      expect(screen.getByRole<HTMLButtonElement>("button", { name: "Выдать 2" }).disabled).toBe(false);
      expect(screen.getByText("Поровну между выбранными — у каждого и мобильные, и городские")).toBeTruthy();
    });
  });

  it("never takes an eleventh receiver", async () => {
    installFakeServer({ "GET /staff/callers": { items: callers }, "POST /staff/packs/preview": () => preview(2) });
    show(archive);
    fireEvent.click(screen.getByText("открыть"));
    await screen.findByText("Сотрудник 11");
    for (let i = 1; i <= 11; i++) fireEvent.click(chip(`Сотрудник ${i}`));
    expect(screen.getAllByRole("checkbox", { checked: true })).toHaveLength(10);
    expect(chip("Сотрудник 11").getAttribute("aria-checked")).toBe("false");
  });

  // Past thirty callers the chips give way to a list filtered as typed; the limits and hints stay.
  it("chooses receivers from a long list by typing and Enter, and never an eleventh", async () => {
    const many = Array.from({ length: 40 }, (_, i) => caller(i + 1, `Сотрудник ${i + 1}`));
    const server = installFakeServer({ "GET /staff/callers": { items: many }, "POST /staff/packs/preview": () => preview(2) });
    show(archive);
    fireEvent.click(screen.getByText("открыть"));
    const filter = await screen.findByRole("combobox", { name: "Найти сотрудника" });
    expect(screen.queryAllByRole("checkbox")).toHaveLength(0);
    expect(screen.getByRole("listbox", { name: "Кому" }).getAttribute("aria-multiselectable")).toBe("true");
    expect(screen.getByText("Никого не выбрали — база уйдёт в общий пул, выдадите позже")).toBeTruthy();
    const choose = (name: string) => {
      fireEvent.change(filter, { target: { value: name } });
      fireEvent.keyDown(filter, { key: "Enter" });
    };
    const lastAsked = async (ids: number[]) =>
      waitFor(() => expect(previewBodies(server).at(-1)).toEqual({ source: { kind: "archive", lead_ids: [7, 3] }, caller_ids: ids }));
    choose("Сотрудник 31");
    await lastAsked([31]);
    expect(screen.queryByText(/^Поровну/)).toBeNull();
    for (let i = 32; i <= 41; i++) choose(`Сотрудник ${i === 41 ? 30 : i}`);
    await lastAsked([31, 32, 33, 34, 35, 36, 37, 38, 39, 40]);
    expect(screen.getByText("Поровну между выбранными — у каждого и мобильные, и городские")).toBeTruthy();
    // Enter on a chosen caller takes it away.
    choose("Сотрудник 35");
    await lastAsked([31, 32, 33, 34, 36, 37, 38, 39, 40]);
  });

  it("repeats the key for the same choice in one dialog and makes a new one for a new dialog", async () => {
    let creates = 0;
    const server = installFakeServer({
      "GET /staff/callers": { items: callers },
      "POST /staff/packs/preview": () => preview(2),
      "POST /staff/packs": () => {
        creates += 1;
        if (creates === 1) return new ApiError(502, "bad gateway");
        return { packs: [{ id: 1, caller_id: null, caller_name: null, lead_count: 2, name: "Архив" }], preview: preview(2) };
      },
    });
    const onDone = vi.fn();
    show({ ...archive, onDone });
    fireEvent.click(screen.getByText("открыть"));
    const give = await screen.findByRole("button", { name: "В общий пул 2" });
    await waitFor(() => expect((give as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(give);
    await screen.findByText("Сервер ответил ошибкой");
    fireEvent.click(screen.getByRole("button", { name: "В общий пул 2" }));
    await screen.findByText("База выдана");
    expect(onDone).toHaveBeenCalledTimes(1);
    expect(screen.getByText("База ждёт в общем пуле — выдайте её сотруднику, когда будет кому звонить.")).toBeTruthy();
    expect(screen.getByRole("link", { name: "Открыть «Сотрудники»" })).toBeTruthy();
    const keys = () =>
      server.mock.calls
        .map(([call]) => call)
        .filter((call) => call.path === "/staff/packs" && call.method === "POST")
        .map((c) => c.options.idempotencyKey);
    expect(new Set(keys()).size).toBe(1);
    expect(server.mock.calls.find(([call]) => call.path === "/staff/packs")?.[0].options.body).toMatchObject({
      name: "Архив · 16 декабря",
      reason: null,
      caller_ids: [],
    });

    fireEvent.click(screen.getByRole("button", { name: "Готово" }));
    fireEvent.click(screen.getByText("открыть"));
    const again = await screen.findByRole("button", { name: "В общий пул 2" });
    await waitFor(() => expect((again as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(again);
    await screen.findByText("База выдана");
    expect(new Set(keys()).size).toBe(2);
  });

  it("cannot be cancelled or closed while the give runs, and shows no link under /staff", async () => {
    let finish: (value: unknown) => void = () => {};
    installFakeServer({
      "GET /staff/callers": { items: callers },
      "POST /staff/packs/preview": () => preview(1),
      "POST /staff/packs": () => new Promise((resolve) => (finish = resolve)),
    });
    show({ ...archive, callerIds: [3] }, "/staff/archive");
    fireEvent.click(screen.getByText("открыть"));
    expect(await screen.findByText("Архив · 2 клиента")).toBeTruthy();
    const give = await screen.findByRole<HTMLButtonElement>("button", { name: "Выдать 1" });
    await waitFor(() => expect(give.disabled).toBe(false));
    fireEvent.click(give);
    await waitFor(() => expect(screen.getByRole<HTMLButtonElement>("button", { name: "Отмена" }).disabled).toBe(true));
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Закрыть" }).disabled).toBe(true);
    fireEvent.keyDown(document.activeElement ?? document.body, { key: "Escape" });
    expect(screen.getByRole("dialog")).toBeTruthy();
    await act(async () => {
      finish({ packs: [{ id: 9, caller_id: 3, caller_name: "Сотрудник 3", lead_count: 1, name: "Архив" }], preview: preview(1) });
    });
    await screen.findByText("База выдана");
    expect(screen.getByText("Бот сам пришлёт сотрудникам первую карточку — с 9:00 до 20:00 по времени клиента.")).toBeTruthy();
    expect(screen.queryByRole("link", { name: /Открыть/ })).toBeNull();
  });

  it("keeps the focus inside: on the busy give button, then on a refusal, then on the result", async () => {
    let answer: (value: unknown) => void = () => {};
    let refuse: (error: unknown) => void = () => {};
    installFakeServer({
      "GET /staff/callers": { items: callers },
      "POST /staff/packs/preview": () => preview(1),
      "POST /staff/packs": () =>
        new Promise((resolve, reject) => {
          answer = resolve;
          refuse = reject;
        }),
    });
    show(archive);
    fireEvent.click(screen.getByText("открыть"));
    const give = await screen.findByRole<HTMLButtonElement>("button", { name: "В общий пул 1" });
    await waitFor(() => expect(give.disabled).toBe(false));
    give.focus();
    fireEvent.click(give);
    await waitFor(() => expect(give.getAttribute("aria-disabled")).toBe("true"));
    expect(give.disabled).toBe(false);
    expect(document.activeElement).toBe(give);

    await act(async () => refuse(new ApiError(409, "Эти клиенты уже в работе у другого сотрудника")));
    const refusal = await screen.findByRole("alert");
    expect(refusal.textContent).toBe("Эти клиенты уже в работе у другого сотрудника");
    expect(document.activeElement).toBe(refusal);

    await waitFor(() => expect(give.getAttribute("aria-disabled")).toBeNull());
    give.focus();
    fireEvent.click(give);
    await waitFor(() => expect(document.activeElement).toBe(give));
    await act(async () =>
      answer({ packs: [{ id: 4, caller_id: null, caller_name: null, lead_count: 1, name: "Архив" }], preview: preview(1) }),
    );
    await screen.findByText("База выдана");
    const result = document.activeElement as HTMLElement;
    expect(result.dataset.slot).toBe("give-pack-result");
    expect(screen.getByRole("dialog").contains(result)).toBe(true);
  });

  it("reads a conflict without Russian words as numbers that moved", async () => {
    installFakeServer({
      "GET /staff/callers": { items: callers },
      "POST /staff/packs/preview": () => preview(1),
      "POST /staff/packs": new ApiError(409, "Conflict"),
    });
    show(archive);
    fireEvent.click(screen.getByText("открыть"));
    const give = await screen.findByRole("button", { name: "В общий пул 1" });
    await waitFor(() => expect((give as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(give);
    expect(await screen.findByText("Выдать не получилось — цифры изменились, проверьте ещё раз")).toBeTruthy();
  });
});
