import { act, fireEvent, render, screen } from "@testing-library/react";
import { Activity } from "lucide-react";
import { useState } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, describe, expect, it, vi } from "vitest";
import { toNumber } from "../toNumber";
import { cardLinkClass, CardStatusLine, MissingDataCard, SegmentedToggle, useCardLink } from "../DashboardCardKit";
import { TooltipProvider } from "../Tooltip";

function LinkedCard() {
  const link = useCardLink("/collect", "Открыть сбор");
  return (
    <div {...link} className={cardLinkClass} data-testid="card">
      <p>Текст карточки</p>
      <button type="button">Кнопка</button>
      <span role="tab">Вкладка</span>
      <span data-card-link-ignore="">Своё</span>
    </div>
  );
}

function renderCard() {
  const router = createMemoryRouter(
    [
      { path: "/", element: <LinkedCard /> },
      { path: "/collect", element: <p>Страница сбора</p> },
    ],
    { initialEntries: ["/"] },
  );
  render(<RouterProvider router={router} />);
  return router;
}

afterEach(() => {
  window.getSelection()?.removeAllRanges();
});

describe("useCardLink", () => {
  it("is a focusable, labelled link", () => {
    renderCard();
    const card = screen.getByRole("link", { name: "Открыть сбор" });
    expect(card.tabIndex).toBe(0);
  });

  it.each([
    ["a button", "Кнопка"],
    ["a tab", "Вкладка"],
    ["something marked to be ignored", "Своё"],
  ])("keeps a click on %s to itself", (_, text) => {
    const router = renderCard();
    fireEvent.click(screen.getByText(text));
    expect(router.state.location.pathname).toBe("/");
  });

  it("does not open while text is selected inside it", () => {
    const router = renderCard();
    const paragraph = screen.getByText("Текст карточки");
    const range = document.createRange();
    range.selectNodeContents(paragraph);
    window.getSelection()?.addRange(range);
    fireEvent.click(paragraph);
    expect(router.state.location.pathname).toBe("/");
  });

  it("opens the route on a plain click and on Enter on the card itself", async () => {
    const router = renderCard();
    fireEvent.click(screen.getByText("Текст карточки"));
    expect(router.state.location.pathname).toBe("/collect");
    await act(() => router.navigate("/"));
    fireEvent.keyDown(screen.getByRole("button", { name: "Кнопка" }), { key: "Enter" });
    expect(router.state.location.pathname).toBe("/");
    fireEvent.keyDown(screen.getByTestId("card"), { key: "Enter" });
    expect(router.state.location.pathname).toBe("/collect");
  });
});

describe("card pieces", () => {
  it("SegmentedToggle marks the chosen option as pressed and reports a choice", () => {
    function Toggle({ onChange }: { onChange: (v: string) => void }) {
      const [value, setValue] = useState("day");
      return (
        <SegmentedToggle
          label="Период"
          value={value}
          options={[
            { value: "day", label: "День" },
            { value: "week", label: "Неделя" },
          ]}
          onChange={(v) => {
            onChange(v);
            setValue(v);
          }}
        />
      );
    }
    const onChange = vi.fn();
    render(<Toggle onChange={onChange} />);
    expect(screen.getByRole("group", { name: "Период" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Неделя" }));
    expect(onChange).toHaveBeenCalledWith("week");
    expect(screen.getByRole("button", { name: "Неделя" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "День" }).getAttribute("aria-pressed")).toBe("false");
  });

  it("CardStatusLine reads the name and the label", () => {
    render(
      <TooltipProvider>
        <CardStatusLine name="Робот" label="работает" tone="success" live />
        <CardStatusLine name="Яндекс" tone="faded" />
      </TooltipProvider>,
    );
    expect(screen.getAllByRole("status").map((s) => s.textContent)).toEqual(["Робот · работает", "Яндекс"]);
  });

  it("MissingDataCard says there is no data", () => {
    render(<MissingDataCard icon={Activity} title="Запуски" />);
    expect(screen.getByRole("heading", { name: "Запуски" })).toBeTruthy();
    expect(screen.getByText("Нет данных")).toBeTruthy();
    expect(screen.getByText("—")).toBeTruthy();
  });
});

describe("toNumber", () => {
  it.each([
    [12, 12],
    ["12.5", 12.5],
    [" 7 ", 7],
    ["", 0],
    ["abc", 0],
    [null, 0],
    [undefined, 0],
    [Number.POSITIVE_INFINITY, 0],
    [Number.NaN, 0],
  ])("%j gives %d", (value, n) => {
    expect(toNumber(value)).toBe(n);
  });
});
