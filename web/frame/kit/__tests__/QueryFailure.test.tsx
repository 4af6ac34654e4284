import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ApiError, failureTitle, HumanError } from "../../../lib/apiError";
import { heldFailure, QueryFailure, useHeldFailures, type FailureSource } from "../QueryFailure";

const offline = new ApiError(0, "connect failed: refused", "offline");
const earlier = new ApiError(0, "timed out", "timeout");

describe("heldFailure", () => {
  it.each<[string, FailureSource, unknown, unknown]>([
    ["a failed query gives its own error", { data: undefined, error: offline, fetchStatus: "idle" }, earlier, offline],
    ["asked again without data: the failure before", { data: undefined, error: null, fetchStatus: "fetching" }, earlier, earlier],
    ["waiting for the network without data: the failure before", { data: undefined, error: null, fetchStatus: "paused" }, earlier, earlier],
    ["a first load has nothing to hold", { data: undefined, error: null, fetchStatus: "fetching" }, null, null],
    ["a settled fetch without an error ends it", { data: undefined, error: null, fetchStatus: "idle" }, earlier, null],
    ["data ends it", { data: { items: [] }, error: null, fetchStatus: "fetching" }, earlier, null],
  ])("%s", (_, query, previous, expected) => {
    expect(heldFailure(query, previous)).toBe(expected);
  });
});

describe("failureTitle", () => {
  it.each<[string, unknown, string]>([
    ["a slow server", earlier, "Сервер отвечает медленно"],
    ["no connection", offline, "Нет связи с сервером"],
    ["a server error says its sentence", new ApiError(500, "boom"), "Сервер ответил ошибкой"],
    [
      "a sentence of this side",
      new HumanError("Сервер ответил непонятно — попробуйте ещё раз"),
      "Сервер ответил непонятно — попробуйте ещё раз",
    ],
    ["a program error gets the view's words", new TypeError("n.items is not iterable"), "Список ключей не загрузился"],
  ])("%s", (_, error, title) => {
    expect(failureTitle(error, "Список ключей не загрузился")).toBe(title);
  });
});

// Each fetch waits until the test settles it.
function controlledServer() {
  const pending: { resolve: (value: string[]) => void; reject: (error: unknown) => void }[] = [];
  const fetchList = () => new Promise<string[]>((resolve, reject) => pending.push({ resolve, reject }));
  const next = () => {
    const call = pending.shift();
    if (!call) throw new Error("no fetch is waiting");
    return call;
  };
  return { fetchList, next, waiting: () => pending.length };
}

function List({ fetchList }: { fetchList: () => Promise<string[]> }) {
  const list = useQuery({ queryKey: ["list"], queryFn: fetchList, retry: false });
  const [failure] = useHeldFailures([list]);
  if (list.data) return <p>{list.data.join(", ")}</p>;
  if (!failure) return <p aria-busy="true">Загружается</p>;
  return <QueryFailure error={failure} onRetry={() => void list.refetch()} busy={list.isFetching} fallback="Список не загрузился" />;
}

describe("QueryFailure with a held failure", () => {
  it("keeps the failure in place with a busy «Повторить» while the retry runs, then shows its outcome", async () => {
    const server = controlledServer();
    const client = new QueryClient();
    render(
      <QueryClientProvider client={client}>
        <List fetchList={server.fetchList} />
      </QueryClientProvider>,
    );
    expect(screen.getByText("Загружается")).toBeTruthy();
    await act(async () => server.next().reject(offline));
    await screen.findByText("Нет связи с сервером");

    fireEvent.click(screen.getByRole("button", { name: "Повторить" }));
    expect(server.waiting()).toBe(1);
    // Busy, it cannot be pressed, yet it keeps the keyboard's place.
    const busy = await screen.findByRole("button", { name: "Минутку…" });
    expect(busy.getAttribute("aria-disabled")).toBe("true");
    busy.focus();
    fireEvent.click(busy);
    expect(server.waiting()).toBe(1);
    expect(document.activeElement).toBe(busy);
    expect(screen.getByText("Нет связи с сервером")).toBeTruthy();
    expect(screen.queryByText("Загружается")).toBeNull();

    await act(async () => server.next().reject(earlier));
    await screen.findByText("Сервер отвечает медленно");
    expect(screen.getByRole("button", { name: "Повторить" })).toHaveProperty("disabled", false);

    fireEvent.click(screen.getByRole("button", { name: "Повторить" }));
    expect((await screen.findByRole("button", { name: "Минутку…" })).getAttribute("aria-disabled")).toBe("true");
    await act(async () => server.next().resolve(["Анна", "Борис"]));
    await screen.findByText("Анна, Борис");
    expect(screen.queryByRole("button")).toBeNull();
  });
});
