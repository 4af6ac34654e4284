import { render } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { describe, expect, it } from "vitest";
import { routes } from "./routes";

function headingAt(path: string): string | null {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  const view = render(<RouterProvider router={router} />);
  return view.getByRole("heading", { level: 1 }).textContent;
}

describe("routes", () => {
  it.each([
    ["/", "Обзор"],
    ["/registry/", "Реестр"],
    ["/bases/detail?id=42", "База"],
    ["/collect/detail?id=5", "Сбор"],
    ["/staff/archive", "Архив"],
    ["/access", "Доступы"],
    ["/registr", "Страница не найдена"],
    ["/404", "Страница не найдена"],
  ])("%s shows %s", (path, heading) => {
    expect(headingAt(path)).toBe(heading);
  });
});
