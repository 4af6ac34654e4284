import { render } from "@testing-library/react";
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
    ["/bases/detail?id=42", "База"],
    ["/collect?x=1", "Гео сбор"],
    ["/staff/archive", "Архив"],
    ["/access", "Доступы"],
    ["/registr", "Страница не найдена"],
    ["/404", "Страница не найдена"],
  ])("%s shows %s", async (path, heading) => {
    expect(await headingAt(path)).toBe(heading);
  });
});
