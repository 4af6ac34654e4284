// Whether this page asked for the demo server, decided without loading it:
// the demo world is a separate script fetched only when a scenario is named
// in the page parameter `fixture` or remembered from an earlier visit.

export const fixtureStorageKey = "arkvel.fixture";

export function fixtureRequested(search: string, storage: () => Storage): boolean {
  const given = new URLSearchParams(search).get("fixture");
  if (given !== null) return given !== "off" || remembered(storage);
  return remembered(storage);
}

function remembered(storage: () => Storage): boolean {
  try {
    return storage().getItem(fixtureStorageKey) !== null;
  } catch {
    return false;
  }
}
