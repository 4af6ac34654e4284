import { useEffect, useEffectEvent, useRef, useState } from "react";
import { useLocation, useNavigate } from "react-router";
import { addressSearch, defaultFilter, startFilter, storageKey, type RegistryFilter } from "./registryFilter";

const searchDelayMs = 300;

function readSession(): string | null {
  try {
    return window.sessionStorage.getItem(storageKey);
  } catch {
    return null;
  }
}

function writeSession(filter: RegistryFilter): void {
  try {
    window.sessionStorage.setItem(storageKey, JSON.stringify(filter));
  } catch {
    // Storage refused: the filter lives on in the address only.
  }
}

export interface RegistryFilterState {
  filter: RegistryFilter;
  setFilter: (change: RegistryFilter | ((filter: RegistryFilter) => RegistryFilter)) => void;
  // The search box's text, which reaches the filter a moment after the last keystroke.
  typed: string;
  setTyped: (text: string) => void;
  reset: () => void;
}

// The register's filter: from the address or, without states and search there, the stored
// one; it outlives the page in session storage and, for states and search, in the address.
export function useRegistryFilter(): RegistryFilterState {
  const location = useLocation();
  const navigate = useNavigate();
  const [filter, setFilter] = useState<RegistryFilter>(() => startFilter(location.search, readSession()));
  const [typed, setTyped] = useState(filter.q);

  useEffect(() => writeSession(filter), [filter]);

  // Only an address the page has not seen yet, and did not write itself, comes from outside:
  // the first address was read into the filter already, and writing the filter's own
  // address must not read it back before the router has caught up.
  const seenSearch = useRef(location.search);
  const ownSearch = useRef<string | null>(null);
  const { pathname } = location;
  useEffect(() => {
    const next = addressSearch(window.location.search, filter.states, filter.q);
    if (next === window.location.search) return;
    ownSearch.current = next;
    void navigate({ pathname, search: next, hash: window.location.hash }, { replace: true });
  }, [filter.states, filter.q, navigate, pathname]);
  useEffect(() => {
    if (location.search === seenSearch.current) return;
    seenSearch.current = location.search;
    if (location.search === ownSearch.current) {
      ownSearch.current = null;
      return;
    }
    const outside = startFilter(location.search, null);
    const params = new URLSearchParams(location.search);
    setFilter((f) => ({ ...f, states: outside.states, q: params.get("q")?.trim() ?? "" }));
    setTyped(params.get("q")?.trim() ?? "");
  }, [location.search]);

  // The search box reaches the filter 300 ms after the last keystroke; a change of the
  // filter's own search starts no wait.
  const alreadyApplied = useEffectEvent((text: string) => text === filter.q);
  useEffect(() => {
    if (alreadyApplied(typed)) return;
    const timer = window.setTimeout(() => setFilter((f) => ({ ...f, q: typed })), searchDelayMs);
    return () => window.clearTimeout(timer);
  }, [typed]);

  const reset = () => {
    setFilter(defaultFilter);
    setTyped("");
  };
  return { filter, setFilter, typed, setTyped, reset };
}
