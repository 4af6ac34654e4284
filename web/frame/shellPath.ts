// The shell serves each route from its own HTML file and the window opens
// "/index.html"; the router knows routes, so the file name becomes its route.
export function routeOfShellPath(pathname: string): string {
  if (!pathname.endsWith(".html")) return pathname;
  const route = pathname.slice(0, -".html".length);
  if (route === "/index") return "/";
  if (route.endsWith("/index")) return route.slice(0, -"/index".length);
  return route;
}
