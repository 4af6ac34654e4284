import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ApiError } from "../../../lib/apiError";
import { formatNumber } from "../../../lib/format";
import { createQueryClient } from "../../../lib/queries/client";
import { sampleOverview, sampleStaffOverview } from "../../../lib/__tests__/recordSamples";
import {
  installFakeServer,
  installFakeShell,
  removeFakeServer,
  removeFakeShell,
  renderFrame,
  type ServerAnswer,
} from "../../__tests__/fakes";
import { judgeFreshness } from "../../kit/useDataFreshness";
import { CommandCenter } from "../CommandCenter";
import { connectionStatus } from "../ConnectionPill";
import { isCurrentRoute } from "../nav";

beforeEach(() => {
  document.documentElement.className = "dark";
});

afterEach(() => {
  removeFakeServer();
  removeFakeShell();
  localStorage.clear();
});

describe("isCurrentRoute", () => {
  it.each([
    ["/", "/", true],
    ["/", "/registry", false],
    ["/registry", "/registry", true],
    ["/registry", "/registry/", true],
    ["/registry", "/registry/saved", true],
    ["/registry", "/registryx", false],
    ["/staff", "/staff/archive", true],
    ["/bases", "/", false],
  ])("%s on %s: %s", (route, path, current) => {
    expect(isCurrentRoute(route, path)).toBe(current);
  });
});

describe("connectionStatus", () => {
  const now = 100_000;
  const query = (age: number, error: unknown = null) => ({
    data: {},
    error,
    status: error ? ("error" as const) : ("success" as const),
    dataUpdatedAt: now - age,
  });
  it.each([
    ["data 14 s old", query(14_000), "online"],
    ["refreshes failing offline for 16 s", query(16_000, new ApiError(0, "offline", "offline")), "offline"],
    ["refreshes timing out for 16 s", query(16_000, new ApiError(0, "timeout", "timeout")), "slow"],
    ["data merely too old", query(16_000), "slow"],
    ["a server failure for 16 s", query(16_000, new ApiError(502, "bad gateway")), "error"],
  ])("%s: %s", (_, given, status) => {
    expect(connectionStatus(judgeFreshness([given], now, 0), true)).toBe(status);
  });
});

const owner = { name: "Анна Владимировна", role: "owner", key_id: 1, legacy: false };
const member = { name: "Вера · ноутбук", role: "member", key_id: 4, legacy: false };

function server(overrides: Record<string, ServerAnswer> = {}) {
  return installFakeServer({
    "GET /overview": sampleOverview(),
    "GET /birthdays/calendar": { timezone: "Europe/Moscow", today: "2026-03-05", total_today: 3, days: [] },
    "GET /staff/overview": sampleStaffOverview({ open_alerts: 1234 }),
    "GET /reviews/summary": { groups: [], open_items: 0, open_jobs: 0 },
    "GET /me": owner,
    ...overrides,
  });
}

function showCommandCenter(path = "/", client = createQueryClient()) {
  return renderFrame(
    <CommandCenter>
      <h1>Страница</h1>
    </CommandCenter>,
    client,
    path,
  );
}

// Radix opens its menu from the keyboard in a test document.
function openAccountMenu(name: RegExp | string) {
  const trigger = screen.getByRole("button", { name });
  fireEvent.keyDown(trigger, { key: "Enter" });
  return screen.getByRole("menu");
}

describe("CommandCenter", () => {
  it("marks the current section and shows the badges above zero", async () => {
    server();
    showCommandCenter("/staff/archive");
    const nav = screen.getByRole("navigation");
    const links = within(nav).getAllByRole("link");
    expect(links.map((link) => link.getAttribute("href"))).toEqual([
      "/",
      "/registry",
      "/bases",
      "/dyxless",
      "/bothub",
      "/collect",
      "/birthdays",
      "/staff",
    ]);
    expect(links.filter((link) => link.getAttribute("aria-current") === "page").map((link) => link.textContent)).toEqual(["Сотрудники"]);
    await waitFor(() => expect(within(nav).getByRole("link", { name: /Дни рождения/ }).textContent).toBe("Дни рождения3"));
    // Queries read text with its blanks collapsed; the number itself groups with a no-break space.
    const alerts = await within(nav).findByTitle("Предупреждений по сотрудникам: 1 234");
    expect(alerts.textContent).toBe(formatNumber(1234));
    // A screen reader hears what the badges mean, not a bare number; the name begins with the
    // words the entry shows, so it can be called by them.
    for (const [name, shown] of [
      ["Дни рождения 3, дней рождения сегодня", "Дни рождения 3"],
      [`Сотрудники ${formatNumber(1234)}, предупреждений по сотрудникам`, `Сотрудники ${formatNumber(1234)}`],
    ]) {
      const link = within(nav).getByRole("link", { name });
      const visible = [...link.childNodes]
        .map((node) => node.textContent)
        .filter(Boolean)
        .join(" ");
      expect(visible).toBe(shown);
      expect(link.getAttribute("aria-label")?.startsWith(visible)).toBe(true);
    }
  });

  it("shows no badge for zero or a value that is not a number", async () => {
    const answered = server({
      "GET /birthdays/calendar": { timezone: "Europe/Moscow", today: "2026-03-05", total_today: 0, days: [] },
      "GET /staff/overview": { ...sampleStaffOverview(), open_alerts: "много" },
    });
    showCommandCenter();
    await waitFor(() => expect(answered.mock.calls.length).toBeGreaterThanOrEqual(5));
    const nav = screen.getByRole("navigation");
    expect(within(nav).getByRole("link", { name: "Дни рождения" })).toBeDefined();
    expect(within(nav).getByRole("link", { name: "Сотрудники" })).toBeDefined();
  });

  it.each([
    ["member", member, ["Под вопросом", "Импорт", "Подключение"]],
    ["owner", owner, ["Под вопросом", "Импорт", "Подключение", "Доступы"]],
  ])("gives the %s the menu sections they may open", async (_, user, sections) => {
    server({ "GET /me": user });
    showCommandCenter();
    await screen.findByText("На связи");
    const menu = openAccountMenu("Разделы и тема");
    await within(menu).findByText(user.name);
    const links = within(menu)
      .getAllByRole("menuitem")
      .filter((item) => item.tagName === "A");
    expect(links.map((link) => link.textContent)).toEqual(sections);
  });

  it("counts open review items on the avatar and at «Под вопросом»", async () => {
    server({ "GET /reviews/summary": { groups: [], open_items: 1500, open_jobs: 0 } });
    showCommandCenter();
    await screen.findByRole("button", { name: `Разделы и тема · под вопросом ${formatNumber(1500)}` });
    const menu = openAccountMenu(/под вопросом/);
    expect(within(menu).getByRole("menuitem", { name: /Под вопросом/ }).textContent).toBe(`Под вопросом${formatNumber(1500)}`);
  });

  it("switches the theme from the menu, keeps the menu open and remembers the choice", async () => {
    server();
    showCommandCenter();
    const menu = openAccountMenu("Разделы и тема");
    const item = within(menu).getByRole("menuitem", { name: /Тема/ });
    expect(item.textContent).toBe("ТемаТёмная");
    fireEvent.click(item);
    expect(document.documentElement.classList.contains("light")).toBe(true);
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    expect(localStorage.getItem("theme")).toBe("light");
    expect(screen.getByRole("menu")).toBeDefined();
    expect(item.textContent).toBe("ТемаСветлая");
  });

  it.each([
    ["no connection", new ApiError(0, "offline", "offline"), "Нет связи"],
    ["a time-out", new ApiError(0, "timeout", "timeout"), "Отвечает медленно"],
    ["a server failure", new ApiError(500, "boom"), "Ошибка сервера"],
  ])("after %s the pill links to the connection page", async (_, failure, label) => {
    server({ "GET /overview": failure });
    const client = createQueryClient();
    // One retry after the first failure, then the pill knows; the retry's pause is not the subject.
    client.setDefaultOptions({ queries: { ...client.getDefaultOptions().queries, retryDelay: 0 } });
    showCommandCenter("/", client);
    const link = await screen.findByRole("link", { name: label });
    expect(link.getAttribute("href")).toBe("/connection");
    expect(link.getAttribute("title")).toBe("Подключение к серверу");
    expect(link.closest("[role=status]")).not.toBeNull();
  });

  it("is checking before the first answer and online after it, without a link", async () => {
    let answer: (value: unknown) => void = () => {};
    server({ "GET /overview": () => new Promise((resolve) => (answer = resolve)) });
    showCommandCenter();
    const pill = document.querySelector("[data-slot=connection-pill]") as HTMLElement;
    expect(pill.textContent).toBe("Подключение…");
    await act(async () => answer(sampleOverview()));
    await waitFor(() => expect(pill.textContent).toBe("На связи"));
    expect(pill.getAttribute("role")).toBe("status");
    expect(pill.querySelector("a")).toBeNull();
  });

  it("asks the shell to move the window from the chrome's free area only", async () => {
    server();
    const shell = installFakeShell();
    showCommandCenter();
    const header = document.querySelector("header") as HTMLElement;
    const nav = screen.getByRole("navigation");
    const press = (target: Element, init: MouseEventInit = {}) => fireEvent.mouseDown(target, { button: 0, detail: 1, ...init });

    expect(press(nav)).toBe(false);
    expect(press(header.querySelector("[data-slot=launch-strip]") as Element)).toBe(false);
    expect(shell.callsOf("plugin:window|start_dragging")).toEqual([{ label: "main" }, { label: "main" }]);

    // Controls keep their own behaviour; other buttons and the double click's second press do nothing.
    press(within(nav).getByRole("link", { name: "Реестр" }));
    press(screen.getByRole("button", { name: "Найти компанию" }));
    press(nav, { button: 2 });
    press(nav, { detail: 2 });
    expect(shell.callsOf("plugin:window|start_dragging")).toHaveLength(2);
  });

  it("outside the shell leaves presses alone", () => {
    server();
    showCommandCenter();
    expect(fireEvent.mouseDown(screen.getByRole("navigation"), { button: 0, detail: 1 })).toBe(true);
  });
});
