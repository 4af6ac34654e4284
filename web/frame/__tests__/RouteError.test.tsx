import { useQuery } from "@tanstack/react-query";
import { act, fireEvent, render, within } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiGet } from "../../lib/apiClient";
import { framed } from "../../routes";
import { installFakeServer, removeFakeServer } from "./fakes";

afterEach(() => {
  removeFakeServer();
  vi.restoreAllMocks();
});

function Home() {
  return <h1>Главная</h1>;
}

// A page that trusts its answer: a name that is no text breaks its drawing.
function Company() {
  const company = useQuery({ queryKey: ["company-under-test"], queryFn: () => apiGet<{ name: string }>("/company") });
  if (!company.data) return <p>Загрузка</p>;
  return <h1>{company.data.name.trim()}</h1>;
}

function openAt(path: string, answer: () => unknown) {
  installFakeServer({ "GET /company": answer });
  const router = createMemoryRouter(
    framed([
      { path: "/", Component: Home },
      { path: "/company", Component: Company },
    ]),
    { initialEntries: [path] },
  );
  const view = render(<RouterProvider router={router} />);
  return { view, router };
}

const developerScreen = /Unexpected Application Error|Hey developer/;

describe("a page that fails to draw", () => {
  // The router reports each caught failure on the console.
  beforeEach(() => {
    vi.spyOn(console, "error").mockImplementation(() => {});
  });

  it("shows the failure inside the frame, and the other pages keep working", async () => {
    const { view, router } = openAt("/company", () => ({ name: 42 }));
    const main = await view.findByRole("main");
    await within(main).findByRole("heading", { name: "Не удалось открыть страницу" });
    expect(view.getByRole("navigation")).toBeDefined();
    expect(view.container.textContent).not.toMatch(developerScreen);

    await act(() => router.navigate("/"));
    expect(within(view.getByRole("main")).getByRole("heading", { level: 1 }).textContent).toBe("Главная");
  });

  it("comes back on «Повторить» once the server answers whole, asking it again", async () => {
    let healed = false;
    let asked = 0;
    const { view } = openAt("/company", () => {
      asked += 1;
      return { name: healed ? "  ООО Лес " : null };
    });
    const retry = await view.findByRole("button", { name: "Повторить" });

    fireEvent.click(retry);
    // Still broken: the failure comes back, not the developer screen.
    await view.findByRole("button", { name: "Повторить" });
    expect(view.container.textContent).not.toMatch(developerScreen);

    healed = true;
    const before = asked;
    fireEvent.click(view.getByRole("button", { name: "Повторить" }));
    expect(await view.findByRole("heading", { name: "ООО Лес" })).toBeDefined();
    expect(asked).toBeGreaterThan(before);
    expect(view.queryByText("Не удалось открыть страницу")).toBeNull();
  });

  it("leads home with «На главную»", async () => {
    const { view, router } = openAt("/company", () => ({}));
    fireEvent.click(await view.findByRole("link", { name: "На главную" }));
    expect(await view.findByRole("heading", { name: "Главная" })).toBeDefined();
    expect(router.state.location.pathname).toBe("/");
  });
});

describe("the page area", () => {
  it("is the one main landmark, and the first stop of Tab skips the chrome into it", async () => {
    const { view } = openAt("/", () => ({}));
    await view.findByRole("heading", { name: "Главная" });
    expect(view.getAllByRole("main")).toHaveLength(1);
    const skip = view.getByRole("link", { name: "Перейти к содержимому" });
    const focusable = view.container.querySelectorAll("a[href], button:not([disabled]), input, [tabindex='0']");
    expect(focusable[0]).toBe(skip);
    fireEvent.click(skip);
    expect(document.activeElement).toBe(view.getByRole("main"));
  });
});
