import { ApiError } from "../lib/apiError";

// What every area of the demo server works with: one call (scenario,
// switches, page), one request, the clock, and the world the areas share.

export const fixtureScenarios = ["demo", "empty", "limit", "problem", "offline"] as const;
export type FixtureScenario = (typeof fixtureScenarios)[number];

export const isFixtureScenario = (value: unknown): value is FixtureScenario =>
  typeof value === "string" && (fixtureScenarios as readonly string[]).includes(value);

// The page parameters that force edge cases; read on every call.
export interface Switches {
  get(name: string): string | null;
}

export interface FixtureCall {
  scenario: FixtureScenario;
  switches: Switches;
  // Whether the page is one of the method pages, which get the stateful answers.
  methodPage: boolean;
  // The per-tab test access key, when one is stored.
  testKey: string | null;
}

export type QueryPairs = readonly (readonly [string, string])[];

export interface FixtureRequest {
  method: string;
  // Below "/v1", beginning with "/".
  path: string;
  query: QueryPairs;
  // The parsed JSON body; absent when the request has none.
  body?: unknown;
  idempotencyKey?: string | null;
}

export interface Clock {
  now(): number;
  sleep(ms: number): Promise<void>;
}

// Read lazily, so that fake timers in tests drive the server too.
export const systemClock: Clock = {
  now: () => Date.now(),
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
};

// A request no area knows; the loopback server answers it with 404.
export class FixtureNoDataError extends Error {
  override name = "FixtureNoDataError";
  constructor(method: string, path: string) {
    super(`fixture: no data for ${method} ${path}`);
  }
}

export function fail(status: number, detail: string, code: string | null = null): never {
  throw new ApiError(status, detail, code);
}

export const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export class Query {
  constructor(private readonly pairs: QueryPairs) {}

  get(name: string): string | null {
    return this.pairs.find(([key]) => key === name)?.[1] ?? null;
  }

  all(name: string): string[] {
    return this.pairs.filter(([key]) => key === name).map(([, value]) => value);
  }

  text(name: string): string | null {
    const value = this.get(name)?.trim() ?? "";
    return value === "" ? null : value;
  }

  number(name: string): number | null {
    const value = this.text(name);
    if (value === null) return null;
    const number = Number(value);
    return Number.isFinite(number) ? number : null;
  }

  int(name: string): number | null {
    const value = this.number(name);
    return value !== null && Number.isInteger(value) ? value : null;
  }

  flag(name: string): boolean | null {
    const value = this.get(name);
    if (value === "true" || value === "1") return true;
    if (value === "false" || value === "0") return false;
    return null;
  }
}

// The part of the shared world an area keeps; every area registers its own.
export type World = Map<string, unknown>;

export function areaState<T>(world: World, name: string, make: () => T): T {
  if (!world.has(name)) world.set(name, make());
  return world.get(name) as T;
}

export class Ctx {
  readonly query: Query;
  readonly body: Record<string, unknown>;

  constructor(
    readonly call: FixtureCall,
    readonly request: FixtureRequest,
    readonly clock: Clock,
    readonly world: World,
  ) {
    this.query = new Query(request.query);
    this.body = isRecord(request.body) ? request.body : {};
  }

  get scenario(): FixtureScenario {
    return this.call.scenario;
  }

  switch(name: string): string | null {
    return this.call.switches.get(name);
  }

  now(): number {
    return this.clock.now();
  }

  get isGet(): boolean {
    return this.request.method === "GET";
  }

  wait(ms: number): Promise<void> {
    return this.clock.sleep(ms);
  }

  // An answer that never comes.
  hang(): Promise<never> {
    return new Promise<never>(() => {});
  }

  // The answer computed after the delay, so it shows the state of that moment.
  async after<T>(ms: number, answer: () => T): Promise<T> {
    await this.clock.sleep(ms);
    return answer();
  }
}

// An area answers a call with a promise, or leaves it to the next area.
export type Answer = Promise<unknown>;
export type Area = (ctx: Ctx) => Answer | undefined;

// Path parameters: "#" stands for a whole number above 0, "*" for any segment.
export class Params {
  constructor(private readonly values: readonly string[]) {}

  id(index = 0): number {
    return Number(this.values[index]);
  }

  text(index = 0): string {
    return this.values[index] ?? "";
  }
}

export type Handler = (ctx: Ctx, params: Params) => unknown;

interface Route {
  method: string;
  parts: readonly string[];
  handle: Handler;
}

export const get = (pattern: string, handle: Handler): Route => ({ method: "GET", parts: pattern.split("/"), handle });
export const post = (pattern: string, handle: Handler): Route => ({ method: "POST", parts: pattern.split("/"), handle });

function matchRoute(route: Route, method: string, segments: readonly string[]): string[] | null {
  if (route.method !== method || route.parts.length !== segments.length) return null;
  const values: string[] = [];
  for (let i = 0; i < segments.length; i++) {
    const part = route.parts[i];
    const segment = segments[i] ?? "";
    if (part === "#") {
      if (!/^[1-9]\d{0,14}$/.test(segment)) return null;
      values.push(segment);
    } else if (part === "*") {
      let decoded: string;
      try {
        decoded = decodeURIComponent(segment);
      } catch {
        return null;
      }
      if (decoded === "") return null;
      values.push(decoded);
    } else if (part !== segment) {
      return null;
    }
  }
  return values;
}

export function router(routes: readonly Route[]): Area {
  return (ctx) => {
    const segments = ctx.request.path.split("/");
    for (const route of routes) {
      const values = matchRoute(route, ctx.request.method, segments);
      if (values) return Promise.resolve().then(() => route.handle(ctx, new Params(values)));
    }
    return undefined;
  };
}

// Pages of a list by an opaque cursor: the position after the last item sent.
export function pageByOffset<T>(items: readonly T[], cursor: string | null, limit: number) {
  const start = cursor !== null && /^\d+$/.test(cursor) ? Number(cursor) : 0;
  const slice = items.slice(start, start + limit);
  const end = start + slice.length;
  return { items: slice, next_cursor: end < items.length ? String(end) : null };
}

// The item at `index` of a fixed list, counting round it: demo rows cycle through samples.
export function cycled<T>(items: readonly T[], index: number): T {
  const item = items[index % items.length];
  if (item === undefined) throw new Error("no samples to cycle through");
  return item;
}

export const clampLimit = (value: number | null, fallback: number, max: number) =>
  value === null ? fallback : Math.min(max, Math.max(1, Math.trunc(value)));

export const iso = (ms: number) => new Date(ms).toISOString();

export const minuteMs = 60000;
export const hourMs = 3600000;
export const dayMs = 86400000;

// Moscow keeps UTC+3 all year; the demo's business days follow its clock.
const moscowOffsetMs = 3 * hourMs;

// The calendar date in Moscow, as year-month-day.
export function moscowDate(ms: number): string {
  return new Date(ms + moscowOffsetMs).toISOString().slice(0, 10);
}

// The moment of a Moscow wall-clock time on the Moscow date of `ms`, shifted by whole days.
export function moscowMoment(ms: number, hours: number, minutes = 0, dayShift = 0): number {
  const local = new Date(ms + moscowOffsetMs);
  return Date.UTC(local.getUTCFullYear(), local.getUTCMonth(), local.getUTCDate() + dayShift, hours, minutes) - moscowOffsetMs;
}

// Minutes since Moscow midnight.
export function moscowMinutes(ms: number): number {
  const local = new Date(ms + moscowOffsetMs);
  return local.getUTCHours() * 60 + local.getUTCMinutes();
}
