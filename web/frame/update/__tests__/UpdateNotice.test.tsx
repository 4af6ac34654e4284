import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, removeFakeShell, type FakeShell } from "../../__tests__/fakes";
import { UpdateNotice } from "../UpdateNotice";
import { notesLine, onUpdateEvent, type Notice } from "../updateNotice";

afterEach(() => {
  removeFakeShell();
  vi.useRealTimers();
});

describe("notesLine", () => {
  it.each([
    ["a heading, then a bullet", "# Tesmara 2.5\n- Быстрее открывается реестр\n- Другое", "Быстрее открывается реестр"],
    ["bullets of every kind and blanks", "\n  •  \n * — – Исправлен вход  \r\n", "Исправлен вход"],
    ["only headings and blanks", "## Что нового\n\n   \n- ", null],
    ["nothing", "", null],
    ["a line of exactly 140 characters", "я".repeat(140), "я".repeat(140)],
    ["a line of 141 characters", "ж".repeat(141), `${"ж".repeat(139)}…`],
    ["a cut that ends in blanks", `${"ж".repeat(137)}  хвост`, `${"ж".repeat(137)}…`],
  ])("%s", (_, notes, line) => {
    expect(notesLine(notes)).toBe(line);
  });
});

describe("onUpdateEvent", () => {
  const downloading: Notice = { kind: "downloading", version: "2.5.0", percent: null };
  it.each<[string, Notice, Parameters<typeof onUpdateEvent>[1], unknown, Notice]>([
    ["available starts a download", null, "updates://available", { version: "2.5.0" }, downloading],
    ["progress moves a download", downloading, "updates://progress", { percent: 42 }, { ...downloading, percent: 42 }],
    ["progress without a size keeps it unknown", downloading, "updates://progress", { percent: null }, downloading],
    ["progress after the notice was closed is ignored", null, "updates://progress", { percent: 50 }, null],
    [
      "ready offers the release",
      downloading,
      "updates://ready",
      { version: "2.5.0", notes: null },
      { kind: "ready", version: "2.5.0", notes: null },
    ],
    ["none says the version is the latest", null, "updates://none", null, { kind: "latest" }],
    [
      "a visible failure is shown",
      downloading,
      "updates://failed",
      { message: "Нет места", visible: true },
      { kind: "failed", message: "Нет места" },
    ],
    ["an automatic check's failure is not", downloading, "updates://failed", { message: "feed", visible: false }, downloading],
  ])("%s", (_, notice, event, payload, next) => {
    expect(onUpdateEvent(notice, event, payload)).toEqual(next);
  });
});

function showNotice(answers: Parameters<typeof installFakeShell>[0] = {}) {
  const shell = installFakeShell({ updates_pending: () => null, ...answers });
  const view = render(<UpdateNotice />);
  return { shell, view };
}

// Lets the subscriptions and the pending question settle, and the card's code
// (loaded with the first notice) come in.
const settle = () =>
  act(async () => {
    await import("../UpdateNoticeCard");
  });

const card = () => document.querySelector("[data-slot=update-notice] [data-kind]");

async function emit(shell: FakeShell, event: string, payload: unknown) {
  await act(async () => shell.emit(event, payload));
}

describe("UpdateNotice", () => {
  it("shows nothing outside the shell", async () => {
    const { container } = render(<UpdateNotice />);
    await settle();
    expect(container.innerHTML).toBe("");
  });

  it("offers a release that finished before the page loaded", async () => {
    showNotice({ updates_pending: () => ({ version: "2.5.0", notes: "- Новый реестр" }) });
    await settle();
    expect(card()?.getAttribute("data-kind")).toBe("ready");
    expect(screen.getByText("Доступно обновление 2.5.0")).toBeDefined();
    expect(screen.getByText("Новый реестр")).toBeDefined();
  });

  it("follows a download, ignores progress once closed, and shows the next ready release", async () => {
    const { shell } = showNotice();
    await settle();
    for (const event of ["available", "progress", "ready", "none", "failed"]) {
      expect(shell.listening(`updates://${event}`)).toBe(1);
    }
    await emit(shell, "updates://available", { version: "2.5.0" });
    expect(screen.getByText("Загружаю в фоне…")).toBeDefined();
    expect(screen.getByRole("progressbar", { name: "Загрузка обновления" }).getAttribute("aria-valuenow")).toBe("0");
    await emit(shell, "updates://progress", { percent: 70 });
    expect(screen.getByText("Загружаю в фоне — 70%")).toBeDefined();

    fireEvent.click(screen.getByRole("button", { name: "Закрыть" }));
    await emit(shell, "updates://progress", { percent: 80 });
    expect(screen.queryByText(/Загружаю/)).toBeNull();

    await emit(shell, "updates://ready", { version: "2.5.0", notes: null });
    expect(screen.getByText("Загружено и готово к установке.")).toBeDefined();
    fireEvent.click(screen.getByRole("button", { name: "Позже" }));
    expect(card()).toBeNull();
  });

  it.each([
    ["the shell's text", "Не удалось поставить обновление: нет места", "Не удалось поставить обновление: нет места"],
    ["the fallback", new Error("bridge"), "Обновление не встало"],
  ])("installs, and on failure shows %s", async (_, failure, text) => {
    let fail: (reason: unknown) => void = () => {};
    const { shell } = showNotice({ updates_install: () => new Promise((_, reject) => (fail = reject)) });
    await settle();
    await emit(shell, "updates://ready", { version: "2.5.0", notes: null });
    fireEvent.click(screen.getByRole("button", { name: "Обновить и перезапустить" }));
    expect(screen.getByText("Ставлю обновление 2.5.0")).toBeDefined();
    expect(screen.getByText("Приложение сейчас перезапустится.")).toBeDefined();
    expect(screen.queryByRole("button", { name: "Закрыть" })).toBeNull();
    await act(async () => fail(failure));
    expect(screen.getByText("Не удалось обновиться")).toBeDefined();
    expect(screen.getByText(text)).toBeDefined();
    expect(shell.callsOf("updates_install")).toHaveLength(1);
  });

  it("keeps the keyboard's place in the card when the install replaces its buttons", async () => {
    const { shell } = showNotice({ updates_install: () => new Promise(() => {}) });
    await settle();
    await emit(shell, "updates://ready", { version: "2.5.0", notes: null });
    const install = screen.getByRole("button", { name: "Обновить и перезапустить" });
    install.focus();
    fireEvent.click(install);
    await screen.findByText("Ставлю обновление 2.5.0");
    expect(document.activeElement?.getAttribute("data-slot")).toBe("update-notice-card");
  });

  it("lets the outcome of a check go after 6 s, counting again for a newer one", async () => {
    vi.useFakeTimers();
    const { shell } = showNotice();
    await settle();
    await emit(shell, "updates://none", null);
    expect(screen.getByText("Установлена последняя версия")).toBeDefined();
    await act(async () => vi.advanceTimersByTime(5000));
    await emit(shell, "updates://failed", { message: "Сервер обновлений не ответил", visible: true });
    await act(async () => vi.advanceTimersByTime(5000));
    expect(screen.getByText("Сервер обновлений не ответил")).toBeDefined();
    await act(async () => vi.advanceTimersByTime(1000));
    expect(card()).toBeNull();
  });

  it("ends its subscriptions on unmount, also one that completes later", async () => {
    let finishListen: (id: number) => void = () => {};
    const shell = installFakeShell({ updates_pending: () => null });
    const listen = shell.invoke.getMockImplementation();
    shell.invoke.mockImplementation((cmd, args) =>
      cmd === "plugin:event|listen" && args?.event === "updates://none"
        ? new Promise((resolve) => (finishListen = resolve))
        : (listen as NonNullable<typeof listen>)(cmd, args),
    );
    const { unmount } = render(<UpdateNotice />);
    await settle();
    unmount();
    await act(async () => finishListen(99));
    const ended = shell
      .callsOf("plugin:event|unlisten")
      .map((args) => args.event)
      .sort();
    expect(ended).toEqual(["updates://available", "updates://failed", "updates://none", "updates://progress", "updates://ready"]);
    expect(shell.callsOf("plugin:event|unlisten").find((args) => args.event === "updates://none")?.eventId).toBe(99);
  });
});
