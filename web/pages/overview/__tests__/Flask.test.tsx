import { act, render } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fitView, Flask, surfacePath } from "../Flask";
import { backWave, frontWave, waveSurface } from "../overviewRules";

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

// Each fill on the canvas as the points of its outline, in order.
let fills: [number, number][][] = [];
function stubCanvas() {
  fills = [];
  let outline: [number, number][] = [];
  const context = {
    setTransform() {},
    clearRect() {},
    save() {},
    restore() {},
    arc() {},
    clip() {},
    closePath() {},
    beginPath: () => (outline = []),
    lineTo: (x: number, y: number) => outline.push([x, y]),
    fill: () => fills.push(outline),
  };
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(context as unknown as CanvasRenderingContext2D);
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
    // The two layers of the last frame drawn on the canvas.
    drawn: () => fills.slice(-2),
    rerenderAt: (level: number) => view.rerender(flask(level)),
  };
}

const framePaths = (progress: number, t: number) => [surfacePath(progress, t, backWave), surfacePath(progress, t, frontWave)];
// The liquid's outline on the canvas: the surface, then down to the flask's floor and back.
const frameOutlines = (progress: number, t: number) =>
  [backWave, frontWave].map((wave) => [...waveSurface(progress, t, wave), [230.5, 161], [90.5, 161]]);

beforeEach(() => {
  queued = new Map();
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("Flask", () => {
  it("moves both waves on the canvas every frame without re-rendering, and keeps the frame when the level changes", () => {
    stubMotion(false);
    stubCanvas();
    const flask = renderFlask(42);
    expect(flask.drawn()).toEqual(frameOutlines(42, 0));
    expect(flask.paths()).toEqual([undefined, undefined]);
    const commits = flask.commits.count;

    for (let t = 1; t <= 3; t++) {
      runFrame();
      expect(flask.drawn()).toEqual(frameOutlines(42, t));
    }
    expect(flask.commits.count).toBe(commits);
    expect(queued.size).toBe(1);

    // A new level shows at the running frame at once, and the waves go on from there.
    flask.rerenderAt(80);
    expect(flask.drawn()).toEqual(frameOutlines(80, 3));
    runFrame();
    expect(flask.drawn()).toEqual(frameOutlines(80, 4));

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
    expect(flask.container.querySelector("canvas")).toBeNull();
  });

  it.each([
    ["the view box's own size", 321, 190, { scale: 1, x: 0, y: 0 }],
    ["a wide box, centred across", 642, 190, { scale: 1, x: 160.5, y: 0 }],
    ["a tall box, centred down", 321, 380, { scale: 1, x: 0, y: 95 }],
    ["a box at twice the size", 642, 380, { scale: 2, x: 0, y: 0 }],
  ])("places the canvas's picture as the SVG places its view box: %s", (_, width, height, fit) => {
    expect(fitView(width, height)).toEqual(fit);
  });
});
