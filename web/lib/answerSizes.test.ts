import { afterEach, describe, expect, it } from "vitest";
import { createFixtureServer } from "../demo/fixtureServer";
import { encodeQuery, installDemoServer, type ApiCall } from "./apiClient";
import { ApiError, isTooLargeAnswer } from "./apiError";
import { placesApi } from "../features/places";
import * as imports from "../features/import";
import { staffApi } from "../features/staff";
import * as registerApi from "../features/register";
import { listDatasets } from "../features/datasets";
import { getPipeline, listCampaigns, listReviews } from "./apiEndpoints";
import { listBound } from "./schemas/base";
import { answerOf } from "./schemas";
import { placesPage, reviewPage } from "./schemas";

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

// Copies of the rows, each with an id of its own: a repeated row is read once.
const copies = (rows: unknown[], length: number) =>
  Array.from({ length }, (_, i) => {
    const copy = { ...(rows[i % rows.length] as Record<string, unknown>) };
    for (const id of ["id", "job_id", "lead_id"]) if (id in copy) copy[id] = i + 1;
    return copy;
  });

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

// Whether an answer is read: any list up to the bound is, however many rows
// the request asked for; a longer one is refused as too large to ask for again.
describe("the accept or refuse rule", () => {
  const rows = (length: number) => Array.from({ length }, (_, i) => ({ ...sampleReview, id: i + 1 }));
  const sampleReview = {
    id: 1,
    reason_code: "delivery_unknown",
    organization_name: "ООО «Ромашка»",
    organization_inn: "7701234567",
    method_code: "telegram",
    created_at: "2026-03-01T10:00:00Z",
  };

  it.each<[string, number, "read" | "too large"]>([
    ["an empty page", 0, "read"],
    ["the page asked for", 50, "read"],
    ["one row longer than asked", 51, "read"],
    ["a server's own page of 200", 200, "read"],
    ["a page at the bound", listBound, "read"],
    ["one row past the bound", listBound + 1, "too large"],
    ["100,000 rows", 100_000, "too large"],
  ])("%s (%i rows for 50 asked): %s", (_, length, verdict) => {
    const page = { items: rows(length), next_cursor: "n" };
    if (verdict === "read") {
      expect(answerOf(reviewPage, page, "GET /reviews").items).toHaveLength(length);
      return;
    }
    const failure = (() => {
      try {
        answerOf(reviewPage, page, "GET /reviews");
      } catch (error) {
        return error;
      }
    })();
    expect(failure).toBeInstanceOf(ApiError);
    expect(failure).toMatchObject({ badAnswer: true, detail: `GET /reviews: items: a list of at most ${listBound} rows` });
    expect(isTooLargeAnswer(failure)).toBe(true);
  });

  it("refuses a row of the wrong shape as a wrong answer, not as a large one", () => {
    const failure = (() => {
      try {
        answerOf(reviewPage, { items: [{ ...sampleReview, id: "x" }], next_cursor: null }, "GET /reviews");
      } catch (error) {
        return error;
      }
    })();
    expect(failure).toMatchObject({ badAnswer: true });
    expect(isTooLargeAnswer(failure)).toBe(false);
  });

  it("refuses a list past the bound before a row is read", () => {
    const nulls = Array.from({ length: 100_000 }, () => null);
    const failure = (() => {
      try {
        answerOf(placesPage, { items: nulls, next_cursor: null }, "GET /places");
      } catch (error) {
        return error;
      }
    })();
    expect(failure).toBeInstanceOf(ApiError);
    // The rows are nulls: a check that read them would name the first.
    expect((failure as ApiError).detail).toBe(`GET /places: items: a list of at most ${listBound} rows`);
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
    ["GET /datasets", () => listDatasets(), "items", 50],
    ["GET /reviews", () => listReviews(null), "items", 50],
  ];

  // The list at `path` of an answer ("" for the answer itself).
  const listAt = (answer: unknown, path: string): unknown[] =>
    path === ""
      ? (answer as unknown[])
      : (path.split(".").reduce<unknown>((node, key) => (node as Record<string, unknown>)[key], answer) as unknown[]);

  it.each(paged)("%s: one row over is read whole", async (call, ask, list, asked) => {
    installDemo(call, grown(list, asked + 1));
    expect(listAt(await ask(), list)).toHaveLength(asked + 1);
  });

  it.each(paged)("%s: a full page passes", async (call, ask, list, asked) => {
    installDemo(call, grown(list, asked));
    await expect(ask()).resolves.toBeTruthy();
  });

  it.each(paged)("%s: one row past the bound fails as an unclear answer", async (call, ask, list) => {
    installDemo(call, grown(list, listBound + 1));
    const failure = await failureOf(ask());
    expect(failure.badAnswer).toBe(true);
    expect(failure.message).toBe("Сервер ответил непонятно — попробуйте ещё раз");
    expect(failure.detail).toBe(`${call}: ${list === "" ? "the answer" : list}: a list of at most ${listBound} rows`);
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
