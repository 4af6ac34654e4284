import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { PlaceRow, PlacesTarget } from "../../lib/records";
import { installFakeShell, removeFakeShell } from "../../frame/__tests__/fakes";
import { ToastProvider, ToastViewport } from "../../frame/kit/Toast";
import { useLocalWorkbook } from "./useLocalWorkbook";

const target = { id: 1, business_type_label: "Частные школы", city_name: "Москва" } as PlacesTarget;
const row = (id: number) => ({ id, title: `Место ${id}`, director: null }) as unknown as PlaceRow;
const shown = [row(1), row(2), row(3)];

function Harness({ chosen }: { chosen: number[] }) {
  const workbook = useLocalWorkbook(target);
  const run = () =>
    void workbook.run({ whole: false, filter: { target_id: 1 }, chosenIds: chosen, shown, seen: new Map(shown.map((r) => [r.id, r])) });
  return (
    <button type="button" onClick={run}>
      {workbook.running ? "Готовлю…" : "Выгрузить"}
    </button>
  );
}

function mount(chosen: number[]) {
  render(
    <ToastProvider>
      <Harness chosen={chosen} />
      <ToastViewport />
    </ToastProvider>,
  );
}

afterEach(removeFakeShell);

describe("the local workbook inside the shell", () => {
  it("saves into Downloads once per press and offers to show the file", async () => {
    let release: (path: string) => void = () => {};
    const shell = installFakeShell({
      export_save_local: () => new Promise<string>((resolve) => (release = resolve)),
      reveal_file: () => null,
    });
    mount([2, 1]);
    fireEvent.click(screen.getByRole("button", { name: "Выгрузить" }));
    await screen.findByRole("button", { name: "Готовлю…" });
    fireEvent.click(screen.getByRole("button", { name: "Готовлю…" }));
    await act(async () => release("/home/user/Downloads/Гео сбор.xlsx"));
    expect(shell.callsOf("export_save_local")).toHaveLength(1);
    const saved = shell.callsOf("export_save_local")[0] ?? {};
    expect(String(saved.fileName)).toMatch(/^Гео сбор — Частные школы — Москва — 2 места — \d\d\.\d\d\.\d{4}\.xlsx$/);
    expect((saved.bytes as number[]).slice(0, 4)).toEqual([0x50, 0x4b, 0x03, 0x04]);
    await screen.findByText("Файл в «Загрузках»");
    expect(screen.getByText("2 места")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Показать в папке" }));
    expect(shell.callsOf("reveal_file")).toEqual([{ path: "/home/user/Downloads/Гео сбор.xlsx" }]);
    await screen.findByRole("button", { name: "Выгрузить" });
  });

  it("saves nothing when no chosen row was ever seen", async () => {
    const shell = installFakeShell({ export_save_local: () => "/home/user/Downloads/x.xlsx" });
    mount([9]);
    fireEvent.click(screen.getByRole("button", { name: "Выгрузить" }));
    await screen.findByText("Нечего выгружать");
    expect(shell.callsOf("export_save_local")).toHaveLength(0);
  });

  it("shows the shell's refusal as the failure's text", async () => {
    installFakeShell({
      export_save_local: () => {
        throw "Папка «Загрузки» недоступна";
      },
    });
    mount([1]);
    fireEvent.click(screen.getByRole("button", { name: "Выгрузить" }));
    await screen.findByText("Не получилось выгрузить");
    expect(screen.getByText("Папка «Загрузки» недоступна")).toBeTruthy();
    await screen.findByRole("button", { name: "Выгрузить" });
  });
});
