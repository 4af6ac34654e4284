import { render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { ApiError } from "../../../lib/apiError";
import { InlineNotice, queryErrorNotice } from "../InlineNotice";

describe("queryErrorNotice", () => {
  it.each([
    ["a slow server", new ApiError(0, "timed out", "timeout"), "warning", "Сервер отвечает медленно"],
    ["no connection", new ApiError(0, "connect failed: refused", "offline"), "error", "Нет связи с сервером"],
    ["a server error", new ApiError(500, "boom"), "error", "Сервер ответил ошибкой"],
    ["a plain program error", new Error("undefined is not a function"), "error", "Нет связи с сервером"],
    ["a shell text", "Ключ доступа не сохранён", "error", "Ключ доступа не сохранён"],
  ])("%s", (_, error, tone, text) => {
    expect(queryErrorNotice(error)).toEqual({ tone, text });
  });
});

describe("InlineNotice", () => {
  it("is a status whose button reads «Минутку…» while its work runs", () => {
    render(
      <InlineNotice tone="error" action={{ label: "Повторить", onClick: vi.fn(), busy: true }}>
        Нет связи с сервером
      </InlineNotice>,
    );
    expect(screen.getByRole("status").textContent).toContain("Нет связи с сервером");
    // Busy, not disabled: it keeps the keyboard's focus.
    expect(screen.getByRole("button", { name: "Минутку…" }).getAttribute("aria-disabled")).toBe("true");
  });

  it("links to a route", () => {
    const router = createMemoryRouter([
      {
        path: "/",
        element: (
          <InlineNotice tone="information" action={{ label: "Подключение", to: "/connection" }}>
            Текст
          </InlineNotice>
        ),
      },
    ]);
    render(<RouterProvider router={router} />);
    expect(screen.getByRole("link", { name: "Подключение" }).getAttribute("href")).toBe("/connection");
  });
});
