import { afterEach, describe, expect, it } from "vitest";
import { createFixtureServer } from "../demo/fixtureServer";
import { encodeQuery, installDemoServer, type ApiCall } from "./apiClient";
import { ApiError } from "./apiError";
import { placesApi } from "../features/places";
import * as imports from "../features/import";
import { staffApi } from "../features/staff";
import * as registerApi from "../features/register";
import { getPipeline, listCampaigns, pageSizeOf } from "./apiEndpoints";
import { listBound } from "./schemas/base";
import { answerOf, longestPageList } from "./schemas";
import { placesPage } from "./schemas";

// Answers hostile in size: a page far longer than the request asked for, an
// unpaged list beyond any real one, texts of a megabyte.

const demoNow = Date.parse("2026-03-10T09:00:00Z");
type Change = (answer: unknown) => unknown;

// The demo server behind the API client, with one "METHOD /path" changed on its way back.
function installDemo(changed: string, change: Change): void {
  const server = createFixtureServer({ now: () => demoNow, sleep: () => Promise.resolve() });
  installDemoServer({
    active: () => true,
    answer: async (call: ApiCall) => {
      const answer = await server.answer(
        { scenario: "demo", switches: { get: () => null }, methodPage: true, testKey: null },
        {
          method: call.method,
          path: call.path,
          query: encodeQuery(call.options.query),
          body: call.options.body,
          idempotencyKey: call.options.idempotencyKey ?? null,
        },
      );
      return `${call.method} ${call.path}` === changed ? change(answer) : answer;
    },
  });
}

afterEach(() => installDemoServer(null));

const copies = (rows: unknown[], length: number) => Array.from({ length }, (_, i) => rows[i % rows.length]);

// The answer's list at `path` ("" for the answer itself) grown to `length` rows.
const grown =
  (path: string, length: number): Change =>
  (answer) => {
    if (path === "") return copies(answer as unknown[], length);
    const keys = path.split(".");
    const last = keys.pop() ?? "";
    let node = answer as Record<string, unknown>;
    for (const key of keys) node = node[key] as Record<string, unknown>;
    node[last] = copies(node[last] as unknown[], length);
    return answer;
  };

async function failureOf(call: Promise<unknown>): Promise<ApiError> {
  const failure = await call.then(
    () => null,
    (error: unknown) => error,
  );
  expect(failure).toBeInstanceOf(ApiError);
  return failure as ApiError;
}

describe("a long text", () => {
  it("arrives whole wherever a record holds a text", async () => {
    const megabyte = "Ж".repeat(1 << 20);
    installDemo("GET /staff/callers", (answer) => {
      const [first] = (answer as { items: Record<string, unknown>[] }).items;
      if (first) first.name = megabyte;
      return answer;
    });
    const { items } = await staffApi.listCallers();
    expect(items[0]?.name).toBe(megabyte);
  });
});

describe("the longest list of a paged answer", () => {
  it.each<[string, unknown, number]>([
    ["a list", [1, 2, 3], 3],
    ["its items", { items: [1, 2], next_cursor: null }, 2],
    ["a column's items", { queued: { items: [1] }, working: { items: [1, 2, 3, 4] }, done: { total: 0, items: [] } }, 4],
    ["lists inside rows are not entered", { items: [{ phones: [1, 2, 3, 4, 5] }] }, 1],
    ["no list", { total: 5 }, 0],
    ["no object", null, 0],
  ])("%s", (_, answer, longest) => {
    expect(longestPageList(answer)).toBe(longest);
  });

  it("is refused before a row is read", () => {
    const rows = Array.from({ length: 100_000 }, () => null);
    const failure = (() => {
      try {
        answerOf(placesPage, { items: rows, next_cursor: null }, "GET /places", 50);
      } catch (error) {
        return error;
      }
    })();
    expect(failure).toBeInstanceOf(ApiError);
    // The rows are nulls: a check that read them would name the first.
    expect((failure as ApiError).detail).toBe("GET /places: 100000 rows where at most 50 were asked");
  });
});

describe("a page longer than the request asked for", () => {
  type Row = [call: string, ask: () => Promise<unknown>, list: string, asked: number];
  const paged: Row[] = [
    ["GET /places", () => placesApi.listPlaces({ target_id: 1 }, null), "items", 50],
    ["GET /registry", () => registerApi.getRegistryPage({}, null), "items", 100],
    ["GET /imports", () => imports.listImports(), "", 50],
    ["GET /pipeline", () => getPipeline(), "done.items", 50],
    ["GET /campaigns", () => listCampaigns(), "items", 50],
  ];

  it.each(paged)("%s: one row over fails as an unclear answer", async (call, ask, list, asked) => {
    installDemo(call, grown(list, asked + 1));
    const failure = await failureOf(ask());
    expect(failure.badAnswer).toBe(true);
    expect(failure.message).toBe("Сервер ответил непонятно — попробуйте ещё раз");
    expect(failure.detail).toBe(`${call}: ${asked + 1} rows where at most ${asked} were asked`);
  });

  it.each(paged)("%s: a full page passes", async (call, ask, list, asked) => {
    installDemo(call, grown(list, asked));
    await expect(ask()).resolves.toBeTruthy();
  });
});

describe("an unpaged list beyond any real one", () => {
  type Row = [call: string, ask: () => Promise<unknown>, list: string];
  const unpaged: Row[] = [
    ["GET /staff/callers", () => staffApi.listCallers(), "items"],
    ["GET /places/targets", () => placesApi.listPlacesTargets(), "items"],
    ["GET /staff/archive", () => staffApi.getArchive(), "items"],
  ];

  it.each(unpaged)("%s: one row over the bound fails as an unclear answer", async (call, ask, list) => {
    installDemo(call, grown(list, listBound + 1));
    const failure = await failureOf(ask());
    expect(failure.badAnswer).toBe(true);
    expect(failure.detail).toBe(`${call}: ${list}: a list of at most ${listBound} rows`);
  });

  it.each(unpaged)("%s: a list at the bound passes", async (call, ask, list) => {
    installDemo(call, grown(list, listBound));
    await expect(ask()).resolves.toBeTruthy();
  });
});

describe("the page size a request asks for", () => {
  it.each<[string, Parameters<typeof pageSizeOf>[0], number | null]>([
    ["none", undefined, null],
    ["no limit", { cursor: "x" }, null],
    ["a limit", { limit: 50 }, 50],
    ["a limit of 0", { limit: 0 }, null],
    ["a text", { limit: "50" }, null],
    ["a fraction", { limit: 2.5 }, null],
  ])("%s", (_, query, size) => {
    expect(pageSizeOf(query)).toBe(size);
  });
});
