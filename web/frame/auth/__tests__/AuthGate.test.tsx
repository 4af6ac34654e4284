import type { QueryClient } from "@tanstack/react-query";
import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ApiError } from "../../../lib/apiError";
import { createQueryClient } from "../../../lib/queries/client";
import type { SettingsView } from "../../../lib/records";
import { installFakeShell, removeFakeServer, removeFakeShell, renderFrame, type FakeShell } from "../../__tests__/fakes";
import { AuthGate } from "../AuthGate";
import { gateState, serverLabel } from "../gateState";

const key = "akv_Q7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9M";
const otherKey = "akv_Zz7wLm2Xp9RtVb4Kd8NcZ3Hy6Fj5Gs1Ae0Uo7Ti2Wr4Ek9";
const baseUrl = "https://control.tesmara.invalid/";
const owner = { name: "Владелец", role: "owner", key_id: 1, legacy: false };

const response = (status: number, body: unknown) => ({ status, body: JSON.stringify(body) });
const unauthorized = response(401, { error: { code: "unauthorized", message: "Invalid bearer token" } });

afterEach(() => {
  removeFakeShell();
  removeFakeServer();
});

describe("gateState", () => {
  const settings = (data: SettingsView | undefined, status: "pending" | "error" | "success" = "success") => ({ status, data });
  it.each([
    ["no answer yet", settings(undefined, "pending"), null, "waiting"],
    ["no key", settings({ baseUrl, hasToken: false }), null, "signedOut"],
    ["a key /me refuses", settings({ baseUrl, hasToken: true }), new ApiError(401, "Invalid bearer token"), "rejected"],
    ["a key while /me loads", settings({ baseUrl, hasToken: true }), null, "open"],
    ["a key and a failing server", settings({ baseUrl, hasToken: true }), new ApiError(500, "boom"), "open"],
    ["a key and no connection", settings({ baseUrl, hasToken: true }), new ApiError(0, "offline", "offline"), "open"],
    ["a failed settings query", settings(undefined, "error"), null, "open"],
  ] as const)("%s: %s", (_, given, meError, expected) => {
    expect(gateState(given, meError)).toBe(expected);
  });
});

describe("serverLabel", () => {
  it.each([
    ["https://control.tesmara.invalid/", "control.tesmara.invalid"],
    ["http://127.0.0.1:8787/api/v2/", "127.0.0.1:8787/api/v2"],
    ["https://host.invalid", "host.invalid"],
    ["не адрес", "не адрес"],
  ])("%s shows as %s", (address, shown) => {
    expect(serverLabel(address)).toBe(shown);
  });
});

interface Setup {
  settings: SettingsView;
  me?: () => unknown;
  settingsSet?: (args: Record<string, unknown>) => unknown;
}

function showGate({ settings, me = () => response(200, owner), settingsSet }: Setup) {
  const shell: FakeShell = installFakeShell({
    settings_get: () => settings,
    settings_set: settingsSet ?? ((args) => ({ baseUrl: args.baseUrl, hasToken: true })),
    api_request: (args) => {
      const request = args.request as { path: string };
      if (request.path === "/me") return me();
      return new Promise(() => {});
    },
  });
  const client: QueryClient = createQueryClient();
  const view = renderFrame(
    <AuthGate>
      <p>Приложение</p>
    </AuthGate>,
    client,
  );
  return { shell, client, view };
}

const keyField = () => screen.getByLabelText<HTMLInputElement>("Ключ доступа");

function paste(text: string): boolean {
  const clipboardData = { getData: (type: string) => (type === "text" || type === "text/plain" ? text : "") };
  return fireEvent.paste(keyField(), { clipboardData });
}

describe("AuthGate", () => {
  it("shows the application while a stored key waits for /me", async () => {
    showGate({ settings: { baseUrl, hasToken: true }, me: () => new Promise(() => {}) });
    expect(await screen.findByText("Приложение")).toBeDefined();
  });

  it("without a key shows the form and drops everything cached but the sign-in state", async () => {
    const { client } = showGate({ settings: { baseUrl, hasToken: false } });
    client.setQueryData(["overview"], { launches: [] });
    client.setQueryData(["staff-callers"], []);
    await screen.findByRole("heading", { name: "Вход в Tesmara" });
    await waitFor(() => expect(client.getQueryData(["overview"])).toBeUndefined());
    expect(client.getQueryData(["staff-callers"])).toBeUndefined();
    expect(client.getQueryData(["server-settings"])).toEqual({ baseUrl, hasToken: false });
    expect(screen.getByText("Сервер: control.tesmara.invalid")).toBeDefined();
    expect(screen.queryByText("Приложение")).toBeNull();
    // Focused at once, with nothing that completes or corrects a key.
    const field = keyField();
    expect(document.activeElement).toBe(field);
    expect(field.getAttribute("placeholder")).toBe("akv_…");
    const attributes = ["autocomplete", "autocapitalize", "autocorrect", "spellcheck"].map((name) => field.getAttribute(name));
    expect(attributes).toEqual(["off", "off", "off", "false"]);
  });

  it("keeps only the key of a pasted invitation, but leaves a paste of two keys alone", async () => {
    showGate({ settings: { baseUrl, hasToken: false } });
    await screen.findByRole("heading", { name: "Вход в Tesmara" });
    expect(paste(`Здравствуйте!\n4. Вставьте в приложение ключ доступа:\n${key}\n\nКлюч личный`)).toBe(false);
    expect(keyField().value).toBe(key);

    fireEvent.change(keyField(), { target: { value: "" } });
    // Not prevented: the browser inserts the text as pasted.
    expect(paste(`${key}\n${otherKey}`)).toBe(true);
    expect(paste(`  ${key}  `)).toBe(true);
  });

  it("signs in: stores the key, asks /me, reports the installation and opens at once", async () => {
    const { shell, client } = showGate({ settings: { baseUrl, hasToken: false } });
    await screen.findByRole("heading", { name: "Вход в Tesmara" });
    const button = screen.getByRole<HTMLButtonElement>("button", { name: "Войти" });
    expect(button.disabled).toBe(true);
    fireEvent.change(keyField(), { target: { value: ` ${key} ` } });
    fireEvent.click(button);
    expect(await screen.findByText("Приложение")).toBeDefined();
    expect(shell.callsOf("settings_set")).toEqual([{ baseUrl, token: key }]);
    expect(shell.callsOf("install_ping")).toHaveLength(1);
    expect(client.getQueryData(["me"])).toEqual(owner);
    // Only the sign-in itself asked for /me.
    expect(shell.callsOf("api_request")).toHaveLength(1);
  });

  it.each([
    ["/me refuses the key", () => unauthorized, undefined, "Ключ не подошёл — проверьте, что скопировали его целиком"],
    [
      "too many attempts",
      () => response(429, { detail: "rate limited" }),
      undefined,
      "Слишком много неудачных попыток — подождите десять минут и попробуйте снова",
    ],
    [
      "the shell refuses to store it",
      () => response(200, owner),
      () => {
        throw "Ключ не сохранился: связка ключей заперта";
      },
      "Ключ не сохранился: связка ключей заперта",
    ],
  ])("shows the failure when %s and keeps the field", async (_, me, settingsSet, text) => {
    showGate({ settings: { baseUrl, hasToken: false }, me, settingsSet });
    await screen.findByRole("heading", { name: "Вход в Tesmara" });
    fireEvent.change(keyField(), { target: { value: key } });
    fireEvent.submit(keyField().closest("form") as HTMLFormElement);
    expect((await screen.findByRole("alert")).textContent).toBe(text);
    expect(keyField().value).toBe(key);
    expect(keyField().disabled).toBe(false);
    // Typing clears the error and brings the hint back.
    fireEvent.change(keyField(), { target: { value: "akv_abc" } });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText("В ключе 7 знаков из 50 — похоже, он скопировался не целиком")).toBeDefined();
  });

  it("tells about a refused stored key until the first submit", async () => {
    let meAnswers = 0;
    showGate({
      settings: { baseUrl, hasToken: true },
      me: () => {
        meAnswers += 1;
        return unauthorized;
      },
    });
    const notice = "Сохранённый ключ больше не подходит — возможно, его отключили. Вставьте новый.";
    expect(await screen.findByText(notice)).toBeDefined();
    expect(meAnswers).toBe(1);
    fireEvent.change(keyField(), { target: { value: key } });
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Войти" }));
    });
    await screen.findByRole("alert");
    expect(screen.queryByText(notice)).toBeNull();
  });
});
