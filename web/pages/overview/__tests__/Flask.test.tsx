import { act, render } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Flask, surfacePath } from "../Flask";
import { backWave, frontWave } from "../overviewRules";

// Frames run when the test says so.
let queued = new Map<number, FrameRequestCallback>();
let nextId = 1;
const runFrame = () => {
  const callbacks = [...queued.values()];
  queued = new Map();
  act(() => callbacks.forEach((callback) => callback(performance.now())));
};

function stubMotion(reduced: boolean) {
  vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
    queued.set(nextId, callback);
    return nextId++;
  });
  vi.stubGlobal("cancelAnimationFrame", (id: number) => queued.delete(id));
  vi.stubGlobal("matchMedia", (query: string) => ({
    matches: reduced && query.includes("reduce"),
    addEventListener() {},
    removeEventListener() {},
  }));
}

function renderFlask(progress: number) {
  const commits = { count: 0 };
  const flask = (level: number) => (
    <Profiler id="flask" onRender={() => (commits.count += 1)}>
      <Flask progress={level} caption="42%" sub="42 из 100" />
    </Profiler>
  );
  const view = render(flask(progress));
  const path = (slot: string) => view.container.querySelector(`[data-slot=${slot}]`)?.getAttribute("d");
  return {
    ...view,
    commits,
    paths: () => [path("flask-back"), path("flask-front")],
    rerenderAt: (level: number) => view.rerender(flask(level)),
  };
}

const framePaths = (progress: number, t: number) => [surfacePath(progress, t, backWave), surfacePath(progress, t, frontWave)];

beforeEach(() => {
  queued = new Map();
});
afterEach(() => vi.unstubAllGlobals());

describe("Flask", () => {
  it("moves both waves every frame without re-rendering, and keeps the frame when the level changes", () => {
    stubMotion(false);
    const flask = renderFlask(42);
    expect(flask.paths()).toEqual(framePaths(42, 0));
    const commits = flask.commits.count;

    for (let t = 1; t <= 3; t++) {
      runFrame();
      expect(flask.paths()).toEqual(framePaths(42, t));
    }
    expect(flask.commits.count).toBe(commits);
    expect(queued.size).toBe(1);

    // A new level shows at the running frame at once, and the waves go on from there.
    flask.rerenderAt(80);
    expect(flask.paths()).toEqual(framePaths(80, 3));
    runFrame();
    expect(flask.paths()).toEqual(framePaths(80, 4));

    flask.unmount();
    expect(queued.size).toBe(0);
  });

  it("draws frame 0 alone with reduced motion", () => {
    stubMotion(true);
    const flask = renderFlask(7);
    expect(queued.size).toBe(0);
    expect(flask.paths()).toEqual(framePaths(7, 0));
    // The liquid stands at the 15 % mark for 7 %.
    expect(framePaths(7, 0)).toEqual(framePaths(15, 0));
  });
});
