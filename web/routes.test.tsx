import { render, waitFor } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeServer, removeFakeServer } from "./frame/__tests__/fakes";
import { routes } from "./routes";

// A server that never answers: every page opens behind the gate without data.
beforeEach(() => {
  installFakeServer({});
});
afterEach(removeFakeServer);

async function headingAt(path: string): Promise<string | null> {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  const view = render(<RouterProvider router={router} />);
  return (await view.findByRole("heading", { level: 1 })).textContent;
}

describe("routes", () => {
  it.each([
    ["/", "Обзор"],
    ["/registry/", "Реестр"],
    ["/collect?x=1", "Гео сбор"],
    ["/staff/archive", "Архив"],
    ["/access", "Доступы"],
    ["/registr", "Страница не найдена"],
    ["/404", "Страница не найдена"],
  ])("%s shows %s", async (path, heading) => {
    expect(await headingAt(path)).toBe(heading);
  });

  it("/bases/detail?id=42 opens the dataset page, which leads back to the list while it loads", async () => {
    const router = createMemoryRouter(routes, { initialEntries: ["/bases/detail?id=42"] });
    const view = render(<RouterProvider router={router} />);
    const back = await waitFor(() => {
      const link = view.container.querySelector("[data-slot=page-toolbar] a");
      if (!link) throw new Error("no toolbar link yet");
      return link;
    });
    expect([back.textContent, back.getAttribute("href")]).toEqual(["Базы", "/bases"]);
  });
});
