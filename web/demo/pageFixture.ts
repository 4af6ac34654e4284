import { encodeQuery, installDemoServer, type ApiCall } from "../lib/apiClient";
import { ApiError } from "../lib/apiError";
import { fixtureStorageKey } from "../lib/fixtureRequest";
import { createFixtureServer, isFixtureScenario, type FixtureScenario, type FixtureServer } from "./fixtureServer";

// The page's side of the demo server: the scenario from the page parameter
// `fixture` (remembered in the browser storage), the switches from the page
// parameters, all read afresh on every call.

export { fixtureStorageKey };
export const fixtureKeyStorageKey = "arkvel.fixture.key";

const methodPages = ["/dyxless", "/bothub", "/bases", "/collect", "/birthdays", "/control", "/import", "/connection"];

export const isMethodPage = (path: string) => methodPages.some((page) => path === page || path.startsWith(`${page}/`));

// Storage a page may be refused (a sandboxed frame, a disabled store).
function storageOf(get: () => Storage): Storage | null {
  try {
    return get();
  } catch {
    return null;
  }
}

function tryStorage<T>(action: () => T, fallback: T): T {
  try {
    return action();
  } catch {
    return fallback;
  }
}

// "off" forgets the stored scenario; a scenario name is stored and used;
// otherwise the stored one counts when it is a known name.
export function pageScenario(search: string, storage: Storage | null): FixtureScenario | null {
  const given = new URLSearchParams(search).get("fixture");
  if (given === "off") {
    tryStorage(() => storage?.removeItem(fixtureStorageKey), undefined);
    return null;
  }
  if (isFixtureScenario(given)) {
    tryStorage(() => storage?.setItem(fixtureStorageKey, given), undefined);
    return given;
  }
  const stored = tryStorage(() => storage?.getItem(fixtureStorageKey) ?? null, null);
  return isFixtureScenario(stored) ? stored : null;
}

const cancelled = () => new ApiError(0, "cancelled", "cancelled");

// The answer, or a cancelled ApiError as soon as the caller's signal fires.
function withSignal(answer: Promise<unknown>, signal: AbortSignal | undefined): Promise<unknown> {
  if (!signal) return answer;
  if (signal.aborted) return Promise.reject(cancelled());
  return new Promise((resolve, reject) => {
    const onAbort = () => reject(cancelled());
    signal.addEventListener("abort", onAbort, { once: true });
    answer.then(resolve, reject).finally(() => signal.removeEventListener("abort", onAbort));
  });
}

// Every call the page made, as "METHOD /path", for page tests to count.
export const fixtureCallsKey = "__fixtureCalls";

// The same calls with their query parameters, for tests of what a page asks.
export const fixtureQueriesKey = "__fixtureQueries";

function logCall(page: Window, call: ApiCall): void {
  const holder = page as unknown as Record<string, unknown>;
  const log = Array.isArray(holder[fixtureCallsKey]) ? (holder[fixtureCallsKey] as string[]) : [];
  log.push(`${call.method} ${call.path}`);
  holder[fixtureCallsKey] = log;
  const queries = Array.isArray(holder[fixtureQueriesKey]) ? (holder[fixtureQueriesKey] as unknown[]) : [];
  queries.push({ method: call.method, path: call.path, query: call.options.query ?? null });
  holder[fixtureQueriesKey] = queries;
}

export function answerFromPage(server: FixtureServer, page: Window, call: ApiCall): Promise<unknown> {
  logCall(page, call);
  const scenario = pageScenario(
    page.location.search,
    storageOf(() => page.localStorage),
  );
  if (scenario === null) return Promise.reject(new ApiError(0, "offline", "offline"));
  const answer = server.answer(
    {
      scenario,
      switches: new URLSearchParams(page.location.search),
      methodPage: isMethodPage(page.location.pathname),
      testKey: tryStorage(() => storageOf(() => page.sessionStorage)?.getItem(fixtureKeyStorageKey) ?? null, null),
    },
    {
      method: call.method,
      path: call.path,
      query: encodeQuery(call.options.query),
      body: call.options.body,
      idempotencyKey: call.options.idempotencyKey ?? null,
    },
  );
  return withSignal(answer, call.options.signal);
}

// Puts the demo server behind the API client for the life of the page.
export function installPageFixture(page: Window = window): void {
  const server = createFixtureServer();
  installDemoServer({
    active: () =>
      pageScenario(
        page.location.search,
        storageOf(() => page.localStorage),
      ) !== null,
    answer: (call) => answerFromPage(server, page, call),
  });
}
