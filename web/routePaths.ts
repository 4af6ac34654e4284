// Every route of the interface. The build writes one HTML shell per route and
// the router renders one page per route, both from this list.
export const routePaths = [
  "/",
  "/registry",
  "/bases",
  "/bases/detail",
  "/import",
  "/control",
  "/dyxless",
  "/bothub",
  "/collect",
  "/collect/detail",
  "/staff",
  "/staff/detail",
  "/staff/archive",
  "/birthdays",
  "/connection",
  "/access",
] as const;

export type RoutePath = (typeof routePaths)[number];

// "/" is served from "index.html", every other route from its path + ".html".
export function shellFileOf(route: RoutePath): string {
  return route === "/" ? "index.html" : `${route.slice(1)}.html`;
}
