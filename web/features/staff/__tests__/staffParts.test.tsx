import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createQueryClient } from "../../../lib/queries/client";
import type { StaffAlert, StaffPack } from "../../../lib/records";
import { sampleCaller } from "../../../lib/__tests__/recordSamples";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { ToastHost } from "../../../frame/kit/ToastHost";
import { AlertRow, useAlertActions } from "../alerts";
import { PackList, PackMoreMenu, usePackActions } from "../packs";
import { PhoneChip, TouchMarks } from "../StaffChips";

afterEach(() => {
  removeFakeServer();
  vi.restoreAllMocks();
});

const alert: StaffAlert = {
  id: 7,
  caller_id: 3,
  caller_name: "Вера",
  caller_username: "vera_demo",
  rule: "fast_statuses",
  title: "fast_statuses",
  details: { statuses: 9 },
  severity: "warning",
  auto_paused: false,
  created_at: new Date().toISOString(),
  resolution: null,
  resolved_by: null,
  resolved_at: null,
};

function Alerts({ blocked }: { blocked: boolean }) {
  const actions = useAlertActions();
  return (
    <>
      <AlertRow alert={alert} now={new Date()} blocked={blocked} pending={actions.pending} onResolve={actions.run} />
      {actions.dialog}
    </>
  );
}

const withToasts = (ui: React.ReactNode) => renderFrame(<ToastHost>{ui}</ToastHost>, createQueryClient());

// A pack of five leads in the pool.
const poolPack = (counts: Pick<StaffPack, "fresh" | "retry" | "archived">): StaffPack => ({
  id: 9,
  name: "Школы",
  caller_id: null,
  caller_name: null,
  lead_count: 5,
  talked: 0,
  due_now: 0,
  reason: null,
  created_at: new Date().toISOString(),
  assigned_at: null,
  ...counts,
});

describe("staff parts", () => {
  it("copies a number without reaching the row around it", async () => {
    const writeText = vi.fn(async () => {});
    Object.assign(navigator, { clipboard: { writeText } });
    const row = vi.fn();
    withToasts(
      <div onClick={row}>
        <PhoneChip phone="+79001234567" kind="director_mobile" />
      </div>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Скопировать номер +7 900 123-45-67, мобильный директора" }));
    await screen.findByText("Номер скопирован");
    expect(row).not.toHaveBeenCalled();
    expect(writeText).toHaveBeenCalledWith("+7 900 123-45-67");
  });

  it("speaks the touch summary and hides the marks", () => {
    withToasts(<TouchMarks marks="bbt" limit={20} />);
    const chip = screen.getByRole("img", { name: "Касаний 3 из 20: 2 без разговора, 1 разговор" });
    expect(chip.querySelector("[aria-hidden=true]")?.textContent.length).toBeGreaterThan(0);
  });

  it("blocks only through the confirmation and keeps the row's buttons off meanwhile", async () => {
    let finish: (value: unknown) => void = () => {};
    const server = installFakeServer({ "POST /staff/alerts/7/resolve": () => new Promise((resolve) => (finish = resolve)) });
    withToasts(<Alerts blocked={false} />);
    fireEvent.click(screen.getByRole("button", { name: "Заблокировать" }));
    expect(server).not.toHaveBeenCalled();
    const dialog = await screen.findByRole("dialog");
    expect(dialog.textContent).toContain("Вера (@vera_demo) больше не получит ни одного номера.");
    fireEvent.click(screen.getAllByRole("button", { name: "Заблокировать" }).at(-1) as HTMLElement);
    await waitFor(() => expect(server).toHaveBeenCalledTimes(1));
    expect(server.mock.calls[0]?.[0].options.body).toEqual({ action: "block" });
    const ok = screen.getByRole("button", { name: "Всё в порядке", hidden: true });
    expect(ok.getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(ok);
    expect(server).toHaveBeenCalledTimes(1);
    await act(async () => finish({}));
    await screen.findByText("Вера: доступ закрыт, базы — в общем пуле");
  });

  it("dismisses a blocked caller's alert by sending block", async () => {
    const server = installFakeServer({ "POST /staff/alerts/7/resolve": {} });
    withToasts(<Alerts blocked />);
    expect(screen.queryByRole("button", { name: "Всё в порядке" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Убрать" }));
    await screen.findByText("Предупреждение убрано");
    expect(server.mock.calls[0]?.[0].options.body).toEqual({ action: "block" });
  });

  it("keeps the pass-on dialog open while the move runs", async () => {
    let finish: (value: unknown) => void = () => {};
    installFakeServer({
      "GET /staff/callers": {
        items: [sampleCaller({ id: 4, name: "Олег", username: "oleg_demo" })],
      },
      "POST /staff/packs/9/transfer": () => new Promise((resolve) => (finish = resolve)),
    });
    const pack = poolPack({ fresh: 3, retry: 1, archived: 1 });
    function Give() {
      const actions = usePackActions();
      return (
        <>
          <button type="button" onClick={() => actions.open(pack, "give")}>
            дать
          </button>
          {actions.dialogs}
        </>
      );
    }
    withToasts(<Give />);
    fireEvent.click(screen.getByText("дать"));
    expect(await screen.findByText("Школы · 4 клиента в работе")).toBeTruthy();
    fireEvent.click(await screen.findByRole("radio"));
    fireEvent.click(screen.getByRole("button", { name: "Выдать" }));
    await waitFor(() => expect(screen.getByRole<HTMLButtonElement>("button", { name: "Отмена" }).disabled).toBe(true));
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(screen.getByRole("dialog")).toBeTruthy();
    await act(async () => finish({}));
    await screen.findByText("База у сотрудника «Олег»");
  });
  it("closes a pack from its row's menu only after the confirmation", async () => {
    const server = installFakeServer({ "POST /staff/packs/9/close": {} });
    const pack = poolPack({ fresh: 0, retry: 0, archived: 5 });
    function Pool() {
      const actions = usePackActions();
      return (
        <>
          <PackList packs={[pack]} pool actions={(one) => <PackMoreMenu pack={one} onClosePack={() => actions.open(one, "close")} />} />
          {actions.dialogs}
        </>
      );
    }
    withToasts(<Pool />);
    fireEvent.keyDown(screen.getByRole("button", { name: "Ещё — «Школы»" }), { key: "Enter" });
    fireEvent.click(await screen.findByRole("menuitem", { name: "Закрыть базу" }));
    const dialog = await screen.findByRole("dialog");
    expect(dialog.textContent).toContain("«Школы» — все клиенты уже обработаны.");
    expect(server).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Закрыть базу" }));
    await screen.findByText("База закрыта");
    expect(server).toHaveBeenCalledTimes(1);
  });
});
