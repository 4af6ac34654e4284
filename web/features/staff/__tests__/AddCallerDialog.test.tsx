import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createQueryClient } from "../../../lib/queries/client";
import { sampleCaller } from "../../../lib/__tests__/recordSamples";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { AddCallerDialog } from "../AddCallerDialog";

afterEach(removeFakeServer);

const show = () =>
  renderFrame(<AddCallerDialog open onOpenChange={() => {}} botUsername="tes_bot" onGive={() => {}} />, createQueryClient());

const field = (name: RegExp) => screen.getByRole<HTMLInputElement>(name.source.includes("Касаний") ? "spinbutton" : "textbox", { name });

describe("add-caller dialog", () => {
  // A wrong form turns the button off; the keyboard's place must go to the field to fix, not
  // fall to the page with the button.
  it.each([
    {
      what: "a user name that does not parse, sent from «Добавить»",
      telegram: "ab",
      touches: "20",
      from: "button",
      fix: /@имя или ссылка/,
    },
    {
      what: "touches out of range, sent by Enter in the name",
      telegram: "@vera_demo",
      touches: "41",
      from: "name",
      fix: /Касаний до архива/,
    },
  ])("sends nothing for $what and gives the focus to the field to fix", ({ telegram, touches, from, fix }) => {
    const server = installFakeServer({});
    show();
    fireEvent.change(field(/@имя или ссылка/), { target: { value: telegram } });
    fireEvent.change(field(/Касаний до архива/), { target: { value: touches } });
    (from === "button" ? screen.getByRole("button", { name: "Добавить" }) : field(/@имя или ссылка/)).focus();
    fireEvent.submit(field(/@имя или ссылка/).form as HTMLFormElement);
    expect(document.activeElement).toBe(field(fix));
    expect(server.mock.calls.filter(([call]) => call.path === "/staff/callers")).toHaveLength(0);
  });

  it("sends once for a double press, keeps the focus on the busy button, then on the refusal", async () => {
    let refuse: (error: unknown) => void = () => {};
    const { ApiError } = await import("../../../lib/apiError");
    const server = installFakeServer({
      "POST /staff/callers": () => new Promise((_, reject) => (refuse = reject)),
    });
    show();
    fireEvent.change(field(/@имя или ссылка/), { target: { value: "@vera_demo" } });
    const add = screen.getByRole("button", { name: "Добавить" });
    add.focus();
    // Both presses land before the request's pending state has been drawn.
    fireEvent.click(add);
    fireEvent.click(add);
    const busy = await screen.findByRole("button", { name: "Минутку…" });
    expect(busy).toBe(add);
    expect(busy.getAttribute("aria-disabled")).toBe("true");
    expect((busy as HTMLButtonElement).disabled).toBe(false);
    expect(document.activeElement).toBe(busy);
    expect(server.mock.calls.filter(([call]) => call.path === "/staff/callers")).toHaveLength(1);
    await act(async () => refuse(new ApiError(409, "Сотрудник @vera_demo уже добавлен")));
    const refusal = await screen.findByRole("alert");
    expect(refusal.textContent).toBe("Сотрудник @vera_demo уже добавлен");
    expect(document.activeElement).toBe(refusal);
    expect(field(/@имя или ссылка/).value).toBe("@vera_demo");
  });

  it("puts the focus on the invitation once the caller is added", async () => {
    installFakeServer({
      "POST /staff/callers": {
        caller: sampleCaller({ id: 21, username: "new_demo", bound: false }),
        invite: { link: "https://t.me/tes_bot?start=abc", text: "" },
      },
    });
    show();
    fireEvent.change(field(/@имя или ссылка/), { target: { value: "@new_demo" } });
    fireEvent.click(screen.getByRole("button", { name: "Добавить" }));
    await screen.findByText("Приглашение готово");
    expect((document.activeElement as HTMLElement).dataset.slot).toBe("add-caller-result");
  });
});
