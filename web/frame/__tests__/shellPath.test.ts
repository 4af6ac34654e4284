// @vitest-environment node
import { describe, expect, it } from "vitest";
import { routeOfShellPath } from "../shellPath";

describe("routeOfShellPath", () => {
  it.each([
    ["/index.html", "/"],
    ["/registry.html", "/registry"],
    ["/bases/detail.html", "/bases/detail"],
    ["/staff/index.html", "/staff"],
    ["/404.html", "/404"],
    ["/", "/"],
    ["/registry", "/registry"],
    ["/registry/", "/registry/"],
  ])("%s is the route %s", (path, route) => {
    expect(routeOfShellPath(path)).toBe(route);
  });
});
