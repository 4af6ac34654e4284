import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeServer, removeFakeServer, renderFrame } from "../../../frame/__tests__/fakes";
import { ToastHost } from "../../../frame/kit/ToastHost";
import { createQueryClient } from "../../../lib/queries/client";
import type { StaffPack } from "../../../lib/records";
import { sampleCaller } from "../../../lib/__tests__/recordSamples";
import { usePackActions } from "../packs";

afterEach(removeFakeServer);

// A pack of caller 100 among 60 callers, every fifth of them blocked.
const pack: StaffPack = {
  id: 9,
  name: "Школы",
  caller_id: 100,
  caller_name: "Сотрудник 0",
  lead_count: 5,
  fresh: 5,
  retry: 0,
  talked: 0,
  archived: 0,
  due_now: 0,
  reason: null,
  created_at: new Date().toISOString(),
  assigned_at: null,
};
const callers = Array.from({ length: 60 }, (_, i) =>
  sampleCaller({ id: 100 + i, name: `Сотрудник ${i}`, username: `caller_${i}`, state: i % 5 === 4 ? "blocked" : "active" }),
);

function Transfer() {
  const actions = usePackActions();
  return (
    <>
      <button type="button" onClick={() => actions.open(pack, "transfer")}>
        передать
      </button>
      {actions.dialogs}
    </>
  );
}

describe("the pass-on dialog with a long list of callers", () => {
  it("hands the pack to the pool chosen by keyboard at the end of the list", async () => {
    let finish: (value: unknown) => void = () => {};
    const server = installFakeServer({
      "GET /staff/callers": { items: callers },
      "POST /staff/packs/9/transfer": () => new Promise((resolve) => (finish = resolve)),
    });
    renderFrame(
      <ToastHost>
        <Transfer />
      </ToastHost>,
      createQueryClient(),
    );
    fireEvent.click(screen.getByText("передать"));
    const filter = await screen.findByRole("combobox", { name: "Найти сотрудника" });
    const submit = screen.getByRole<HTMLButtonElement>("button", { name: "Передать" });
    expect(submit.disabled).toBe(true);
    fireEvent.keyDown(filter, { key: "End" });
    fireEvent.keyDown(filter, { key: "Enter" });
    expect(submit.disabled).toBe(false);
    fireEvent.click(submit);
    await waitFor(() => expect(server.mock.calls.at(-1)?.[0].options.body).toEqual({ caller_id: null }));
    expect(submit.getAttribute("aria-disabled")).toBe("true");
    expect(document.activeElement).toBe(submit);
    await act(async () => finish({}));
    await screen.findByText("База в общем пуле");
  });
});
