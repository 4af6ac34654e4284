export function label(route) {
  return route ? `Tesmara · ${route}` : "Tesmara";
}
