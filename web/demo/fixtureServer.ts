import { ApiError } from "../lib/apiError";
import { birthdaysArea } from "./birthdays";
import { Ctx, FixtureNoDataError, systemClock, type Area, type Clock, type FixtureCall, type FixtureRequest, type World } from "./context";
import { dashboardArea } from "./dashboard";
import { identityArea } from "./identity";
import { launchFlowArea } from "./launches";
import { placesArea } from "./places";
import { registryArea } from "./registry";
import { staffArea } from "./staff";
import { methodPagesHang, plainTable, workArea } from "./work";

export {
  FixtureNoDataError,
  fixtureScenarios,
  isFixtureScenario,
  systemClock,
  type Clock,
  type FixtureCall,
  type FixtureRequest,
  type FixtureScenario,
  type QueryPairs,
  type Switches,
} from "./context";

// The built-in demo server: a scenario, the switches, the clock and one
// request in; the answer, an ApiError, or no answer at all out. Its world
// lives as long as the server object, so a page reload starts over.

export interface FixtureServer {
  answer(call: FixtureCall, request: FixtureRequest): Promise<unknown>;
}

// The areas in the order they are asked; the first that answers wins.
const areas: readonly Area[] = [
  identityArea,
  methodPagesHang,
  dashboardArea,
  registryArea,
  launchFlowArea,
  placesArea,
  birthdaysArea,
  staffArea,
  workArea,
  plainTable,
];

const firstDelayMs = 120;

// Answers are handed out as fresh JSON, so a caller can never change the world.
const asJson = (value: unknown): unknown => (value === undefined ? null : JSON.parse(JSON.stringify(value)));

export function createFixtureServer(clock: Clock = systemClock): FixtureServer {
  const world: World = new Map();
  return {
    async answer(call, request) {
      await clock.sleep(firstDelayMs);
      if (call.scenario === "offline") throw new ApiError(0, "offline", "offline");
      const body = request.body === undefined ? undefined : asJson(request.body);
      const ctx = new Ctx(call, { ...request, body }, clock, world);
      for (const area of areas) {
        const answer = area(ctx);
        if (answer !== undefined) return asJson(await answer);
      }
      throw new FixtureNoDataError(request.method, request.path);
    },
  };
}
