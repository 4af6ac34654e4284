import { QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createQueryClient } from "../../../lib/queries/client";
import { installFakeShell, removeFakeShell } from "../../__tests__/fakes";
import { SignOutDialog } from "../SignOutDialog";

const baseUrl = "https://control.tesmara.invalid/";

afterEach(removeFakeShell);

function showDialog(role: "owner" | "member", logout: () => unknown) {
  const shell = installFakeShell({ auth_logout: logout });
  const client = createQueryClient();
  client.setQueryData(["server-settings"], { baseUrl, hasToken: true });
  client.setQueryData(["me"], { name: "Вера", role, key_id: 4, legacy: false });
  let open = true;
  const view = render(
    <QueryClientProvider client={client}>
      <SignOutDialog open={open} onOpenChange={(next) => (open = next)} role={role} />
    </QueryClientProvider>,
  );
  const reopen = () => {
    view.rerender(
      <QueryClientProvider client={client}>
        <SignOutDialog open={false} onOpenChange={() => {}} role={role} />
      </QueryClientProvider>,
    );
    view.rerender(
      <QueryClientProvider client={client}>
        <SignOutDialog open onOpenChange={() => {}} role={role} />
      </QueryClientProvider>,
    );
  };
  return { shell, client, reopen };
}

const confirm = () => act(async () => fireEvent.click(screen.getByRole("button", { name: "Выйти" })));

describe("SignOutDialog", () => {
  it.each([
    ["owner", "Чтобы войти снова, понадобится ваш ключ доступа."],
    ["member", "Чтобы войти снова, понадобится ключ доступа. Если его нет под рукой — попросите новый у владельца."],
  ] as const)("tells the %s what signing in again takes", (role, description) => {
    showDialog(role, () => null);
    const dialog = screen.getByRole("dialog", { name: "Выйти из Tesmara?" });
    expect(dialog.textContent).toContain(description);
    expect(screen.getByRole("button", { name: "Остаться" })).toBeDefined();
  });

  it("forgets the key: the shell's answer replaces the settings and /me is gone", async () => {
    const { shell, client } = showDialog("owner", () => ({ baseUrl, hasToken: false }));
    await confirm();
    expect(shell.callsOf("auth_logout")).toHaveLength(1);
    expect(client.getQueryData(["server-settings"])).toEqual({ baseUrl, hasToken: false });
    expect(client.getQueryState(["me"])).toBeUndefined();
  });

  it.each([
    ["the shell's own text", "Связка ключей не ответила", "Связка ключей не ответила"],
    ["a failure without text", new Error("bridge gone"), "Выйти не получилось"],
  ])("on failure shows %s and stays signed in; reopening starts clean", async (_, failure, text) => {
    const { client, reopen } = showDialog("member", () => {
      throw failure;
    });
    await confirm();
    expect(screen.getByRole("status").textContent).toBe(text);
    expect(screen.getByRole<HTMLButtonElement>("button", { name: "Выйти" }).disabled).toBe(false);
    expect(client.getQueryData(["server-settings"])).toEqual({ baseUrl, hasToken: true });
    reopen();
    expect(screen.getByRole("status").textContent).toBe("");
  });
});
