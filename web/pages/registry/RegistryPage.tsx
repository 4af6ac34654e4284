import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useLocation, useNavigate } from "react-router";
import { compactFilter } from "../../lib/apiEndpoints";
import { onLaunched, useLaunchOpener } from "../../lib/launchEvents";
import { okvedGroups } from "../../lib/okved";
import { useRegistry, useRegistrySummary } from "../../lib/queries/registry";
import type { Organization } from "../../lib/records";
import { regionName } from "../../lib/regions";
import { enrichmentStateLabels, isSearched, resultStateOrder } from "../../lib/vocab";
import { useCompanyDrawer } from "../../frame/company/companyDrawer";
import { knownState } from "../../frame/company/companyCard";
import { useGivePack } from "../../features/givePack";
import { Skeleton } from "../../frame/kit/Skeleton";
import { ToastHost, useNotify } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { formatNumber } from "../../lib/format";
import { OkvedPicker } from "./OkvedPicker";
import { RegistryFilterBar } from "./RegistryFilterBar";
import { RegistrySelectionBar } from "./RegistrySelectionBar";
import { RegistryTable, type MoreState, type RegistryVirtualizer } from "./RegistryTable";
import {
  addressSearch,
  barMode,
  defaultFilter,
  filterTags,
  narrows,
  preferredMethodOf,
  queryIdentity,
  searchText,
  startFilter,
  storageKey,
  suggestedName,
  toQuery,
  type CountState,
  type RegistryFilter,
} from "./registryFilter";
import {
  addAll,
  clear,
  click,
  commandOf,
  emptySelection,
  move,
  pageRows,
  resolveWhole,
  stepOf,
  toggle,
  toggleLoaded,
  triState,
  type RegistrySelection,
} from "./selection";

const searchDelayMs = 300;
const slowCountMs = 5000;
const barReserve = 76;
const plainReserve = 8;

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

const isTyping = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

const overlayOpen = () => document.querySelector('[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"]') !== null;

export function RegistryPage() {
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  if (!mounted) {
    return (
      <div className="flex flex-col gap-3 p-6" aria-busy="true">
        <Skeleton className="h-8 w-96" />
        <Skeleton className="h-6 w-full" />
      </div>
    );
  }
  return (
    <ToastHost placement="bottom-center">
      <RegistryScreen />
    </ToastHost>
  );
}

function RegistryScreen() {
  const location = useLocation();
  const navigate = useNavigate();
  const drawer = useCompanyDrawer();
  const openLaunch = useLaunchOpener();
  const givePack = useGivePack();
  const notify = useNotify();

  const [filter, setFilter] = useState<RegistryFilter>(() => startFilter(location.search, readSession()));
  const [typed, setTyped] = useState(filter.q);
  const [names, setNames] = useState<ReadonlyMap<string, string>>(() => new Map());
  const [selection, setSelection] = useState<RegistrySelection>(emptySelection);
  const [cursorShown, setCursorShown] = useState(false);
  const [wholeMark, setWholeMark] = useState<ReadonlySet<number> | null>(null);
  const [launchedQuery, setLaunchedQuery] = useState<string | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);

  const query = useMemo(() => toQuery(filter), [filter]);
  const identity = queryIdentity(query);

  // The filter outlives the page in session storage and, for states and search, in the address.
  useEffect(() => writeSession(filter), [filter]);
  // Only an address the page has not seen yet, and did not write itself, comes from outside:
  // the first address was read into the filter already, and writing the filter's own
  // address must not read it back before the router has caught up.
  const seenSearch = useRef(location.search);
  const ownSearch = useRef<string | null>(null);
  useEffect(() => {
    const next = addressSearch(window.location.search, filter.states, filter.q);
    if (next === window.location.search) return;
    ownSearch.current = next;
    void navigate({ pathname: location.pathname, search: next, hash: window.location.hash }, { replace: true });
  }, [filter.states, filter.q]); // eslint-disable-line react-hooks/exhaustive-deps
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

  // The search box reaches the filter 300 ms after the last keystroke.
  useEffect(() => {
    if (typed === filter.q) return;
    const timer = window.setTimeout(() => setFilter((f) => ({ ...f, q: typed })), searchDelayMs);
    return () => window.clearTimeout(timer);
  }, [typed]); // eslint-disable-line react-hooks/exhaustive-deps

  const registry = useRegistry(query);
  const summary = useRegistrySummary(query);
  const total = summary.isPlaceholderData ? null : (summary.data?.total ?? null);
  const withMobile = summary.isPlaceholderData ? null : (summary.data?.with_mobile ?? null);

  const [slowSince, setSlowSince] = useState<string | null>(null);
  useEffect(() => {
    setSlowSince(null);
    const timer = window.setTimeout(() => setSlowSince(identity), slowCountMs);
    return () => window.clearTimeout(timer);
  }, [identity]);
  const countState: CountState =
    total !== null ? "ready" : summary.isError && !summary.isFetching ? "failed" : slowSince === identity ? "slow" : "loading";

  // Rows: every loaded page in order, each company once; the last query's rows stay while a new one loads.
  const lastRows = useRef<Organization[]>([]);
  const loadedRows = useMemo(() => {
    if (!registry.data) return null;
    const seen = new Set<number>();
    const rows: Organization[] = [];
    for (const page of registry.data.pages) {
      for (const row of page.items) {
        if (seen.has(row.id)) continue;
        seen.add(row.id);
        rows.push(row);
      }
    }
    return rows;
  }, [registry.data]);
  if (loadedRows) lastRows.current = loadedRows;
  const stale = !loadedRows && registry.isPending && lastRows.current.length > 0;
  const rows = loadedRows ?? (registry.isPending ? lastRows.current : []);
  const ids = useMemo(() => (stale ? [] : rows.map((r) => r.id)), [rows, stale]);
  const ready = registry.isSuccess && !stale;

  // Names of OKVED codes learned from the rows.
  useEffect(() => {
    if (!loadedRows) return;
    setNames((known) => {
      let next: Map<string, string> | null = null;
      for (const row of loadedRows) {
        const okved = row.primary_okved;
        if (okved && !known.has(okved.code)) {
          next ??= new Map(known);
          next.set(okved.code, okved.name);
        }
      }
      return next ?? known;
    });
  }, [loadedRows]);
  const learn = useCallback((items: readonly { code: string; name: string }[]) => {
    setNames((known) => {
      const missing = items.filter((item) => known.get(item.code) !== item.name);
      if (missing.length === 0) return known;
      const next = new Map(known);
      for (const item of missing) next.set(item.code, item.name);
      return next;
    });
  }, []);

  // A new query starts the selection over.
  const selectionRef = useRef(selection);
  selectionRef.current = selection;
  const firstIdentity = useRef(identity);
  useEffect(() => {
    if (firstIdentity.current === identity) return;
    firstIdentity.current = identity;
    if (selectionRef.current.selected.size > 0) notify("Выбор сброшен");
    setSelection(emptySelection);
    setCursorShown(false);
    setWholeMark(null);
    setLaunchedQuery(null);
    scroller.current?.scrollTo({ top: 0 });
  }, [identity]); // eslint-disable-line react-hooks/exhaustive-deps

  const whole = wholeMark !== null && selection.selected === wholeMark;
  const chosenIds = useMemo(() => [...selection.selected].sort((a, b) => a - b), [selection.selected]);
  const isNarrow = narrows(filter);
  const justLaunched = launchedQuery === identity;
  const allLoadedChosen = triState(ids, selection.selected) === "all";
  const mode = barMode({
    chosen: selection.selected.size,
    whole,
    loaded: ids.length,
    allLoadedChosen,
    total,
    countState,
    narrows: isNarrow,
    justLaunched,
    queryHasFields: identity !== "{}",
    listSettled: ready,
  });
  const barShown = mode.kind !== "none";

  // After a launch on exactly these companies or this filter, the selection goes.
  useEffect(
    () =>
      onLaunched((detail) => {
        const chosen = [...selectionRef.current.selected].sort((a, b) => a - b);
        const sameIds =
          detail.organizationIds !== null &&
          detail.organizationIds.length === chosen.length &&
          [...detail.organizationIds].sort((a, b) => a - b).every((id, i) => id === chosen[i]);
        const sameFilter = detail.filter !== null && JSON.stringify(detail.filter) === identity;
        if (!sameIds && !sameFilter) return;
        setSelection(emptySelection);
        setWholeMark(null);
        setLaunchedQuery(identity);
      }),
    [identity],
  );

  // The table.
  const scroller = useRef<HTMLDivElement | null>(null);
  const grid = useRef<HTMLDivElement | null>(null);
  const header = useRef<HTMLDivElement | null>(null);
  // The list starts below the sticky header and a 12 px gap, which scrolling keeps free.
  const topReserve = (header.current?.offsetHeight ?? 40) + 12;
  const bottomReserve = barShown ? barReserve : plainReserve;
  // The table owns the virtualizer, so scrolling redraws the table alone; the page reaches it
  // through this handle for the cursor and the keyboard.
  const virtualizer = useRef<RegistryVirtualizer | null>(null);
  const canLoadMore = ready && registry.hasNextPage && !registry.isFetchingNextPage && !registry.isFetchNextPageError;
  const loadMore = useCallback(() => void registry.fetchNextPage({ cancelRefetch: false }), [registry]);
  const more: MoreState = registry.isFetchingNextPage
    ? "loading"
    : registry.isFetchNextPageError
      ? "failed"
      : registry.hasNextPage
        ? "more"
        : "end";

  // Selection changes resolve whole mode first.
  const change = useCallback(
    (op: (s: RegistrySelection) => RegistrySelection) => {
      setSelection((s) => op(resolveWhole(s, wholeMark, ids)));
      setWholeMark(null);
    },
    [ids, wholeMark],
  );

  const openCard = useCallback(
    (id: number) => {
      setSelection((s) => ({ ...s, focus: id }));
      drawer.open(id);
    },
    [drawer],
  );

  // Row handlers keep their identity, so scrolling redraws only the rows that come into view.
  const latest = useRef({ ids, change, openCard });
  latest.current = { ids, change, openCard };
  const onRowClick = useCallback((id: number, event: MouseEvent) => {
    const { ids: shown, change: apply } = latest.current;
    apply((s) => click(s, shown, id, { extend: event.shiftKey, toggle: event.ctrlKey || event.metaKey }));
    setCursorShown(false);
    grid.current?.focus({ preventScroll: true });
  }, []);
  const onRowCheck = useCallback((id: number) => {
    latest.current.change((s) => toggle(s, id));
    grid.current?.focus({ preventScroll: true });
  }, []);
  const onRowOpen = useCallback((id: number) => latest.current.openCard(id), []);

  const searchBox = useRef<HTMLInputElement | null>(null);
  const keys = useRef({ ids, selection, cursorShown, change, openCard, topReserve, bottomReserve });
  keys.current = { ids, selection, cursorShown, change, openCard, topReserve, bottomReserve };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.isComposing) return;
      const command = event.ctrlKey || event.metaKey;
      const isFind = command && !event.shiftKey && !event.altKey && (event.code === "KeyF" || event.key.toLowerCase() === "f");
      if (isFind && !overlayOpen()) {
        event.preventDefault();
        searchBox.current?.focus();
        searchBox.current?.select();
        return;
      }
      if (isTyping(event.target) || overlayOpen()) return;
      const action = commandOf({ key: event.key, code: event.code, shift: event.shiftKey, alt: event.altKey, command });
      if (!action) return;
      const k = keys.current;
      if (k.ids.length === 0) return;
      const active = document.activeElement;
      const onBody = active === null || active === document.body || active === grid.current;
      switch (action.kind) {
        case "add-all":
          event.preventDefault();
          k.change((s) => addAll(s, k.ids));
          return;
        case "clear":
          if (k.selection.selected.size === 0 && k.selection.anchor === null) return;
          event.preventDefault();
          k.change(clear);
          return;
        case "toggle-cursor":
        case "open-cursor": {
          if (!onBody || k.selection.focus === null || !k.ids.includes(k.selection.focus)) return;
          event.preventDefault();
          const focus = k.selection.focus;
          if (action.kind === "open-cursor") k.openCard(focus);
          else k.change((s) => toggle(s, focus));
          return;
        }
        case "move": {
          event.preventDefault();
          const page = pageRows(scroller.current?.clientHeight ?? null, k.topReserve, k.bottomReserve);
          const step = stepOf(action.step, page, k.ids.length);
          const apply = (s: RegistrySelection) => move(s, k.ids, step, action.extend);
          if (action.extend) k.change(apply);
          else setSelection(apply);
          setCursorShown(true);
          grid.current?.focus({ preventScroll: true });
          return;
        }
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // The cursor row is scrolled into view only as far as needed.
  useEffect(() => {
    if (!cursorShown || selection.focus === null) return;
    const index = ids.indexOf(selection.focus);
    if (index >= 0) virtualizer.current?.scrollToIndex(index, { align: "auto" });
  }, [cursorShown, selection.focus, ids]);

  const onGridFocus = (fromKeyboard: boolean) => {
    if (!fromKeyboard || ids.length === 0) return;
    const top = (scroller.current?.scrollTop ?? 0) + topReserve;
    const first = (virtualizer.current?.getVirtualItems() ?? []).find((item) => item.index < rows.length && item.end > top);
    const id = first ? rows[first.index]?.id : ids[0];
    if (id === undefined) return;
    setSelection((s) => (s.focus !== null && ids.includes(s.focus) ? s : { ...s, focus: id }));
    setCursorShown(true);
  };

  // Names and tags.
  const groups = useMemo(() => okvedGroups(filter.okved, names), [filter.okved, names]);
  const tags = useMemo(() => filterTags(filter, groups, (code) => regionName(code)), [filter, groups]);
  const name = () => suggestedName(filter, groups, (code) => regionName(code), new Date());
  const preferredMethod = preferredMethodOf(location.search);

  const canWholeAct = isNarrow && !justLaunched && total !== 0 && !(total !== null && total > 50000);
  const launch = () => {
    if (selection.selected.size > 0 && !whole) {
      openLaunch({ count: chosenIds.length, organizationIds: chosenIds, preferredMethod, suggestedName: name() });
    } else if (canWholeAct) {
      openLaunch({ count: total ?? 0, filter: query, preferredMethod, suggestedName: name() });
    }
  };
  const give = () => {
    const done = () => {
      setSelection(emptySelection);
      setWholeMark(null);
    };
    if (selection.selected.size > 0 && !whole) {
      givePack.open({
        source: { kind: "registry", filter: { organization_ids: chosenIds } },
        count: chosenIds.length,
        suggestedName: name(),
        onDone: done,
      });
    } else if (canWholeAct) {
      // The whole filter goes with its total, never just the rows loaded so far.
      givePack.open({
        source: { kind: "registry", filter: compactFilter(query) },
        count: total ?? undefined,
        suggestedName: name(),
        onDone: done,
      });
    }
  };

  const reset = () => {
    setFilter(defaultFilter);
    setTyped("");
  };
  const searchedChosen = rows.filter((r) => selection.selected.has(r.id) && isSearched(knownState(r.enrichment_state))).length;
  const firstLoad = registry.isPending && lastRows.current.length === 0;
  const searchBusy = searchText(typed) !== searchText(filter.q) || (registry.isPending && searchText(filter.q) !== "");
  const loading = registry.isPending;

  return (
    <div className="flex h-full min-h-0 flex-col gap-3 px-6 pt-5" data-slot="registry-page">
      <h1 className="sr-only">Реестр</h1>
      <RegistryFilterBar
        filter={filter}
        onChange={setFilter}
        search={{ text: typed, onText: setTyped, busy: searchBusy, inputRef: searchBox }}
        tags={tags}
        okvedTagCount={groups.length}
        onOkved={() => setPickerOpen(true)}
        showReset={identity !== "{}" || typed !== ""}
        onReset={reset}
      />
      <div className="flex flex-wrap items-center gap-2">
        <div role="group" aria-label="Статус контактов" className="flex flex-wrap items-center gap-1.5">
          {resultStateOrder.map((state) => {
            const label = enrichmentStateLabels[state];
            const pressed = filter.states.includes(state);
            return (
              <span key={state} className="flex items-center gap-1.5">
                <button
                  type="button"
                  aria-pressed={pressed}
                  title={label.title}
                  onClick={() =>
                    setFilter((f) => ({
                      ...f,
                      states: resultStateOrder.filter((s) => (s === state ? !pressed : f.states.includes(s))),
                    }))
                  }
                  className={cn(
                    "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset outline-none focus-visible:shadow-focus-primary",
                    pressed ? label.activeTile : label.tile,
                  )}
                >
                  {label.label}
                </button>
                {state === "found" && pressed && (
                  <Tooltip content="Скрыть компании, где нашли только почту или Telegram">
                    <button
                      type="button"
                      aria-pressed={filter.hasMobile}
                      onClick={() => setFilter((f) => ({ ...f, hasMobile: !f.hasMobile }))}
                      className={cn(
                        "inline-flex h-7 items-center gap-1.5 rounded-lg px-2.5 text-label-xs ring-1 ring-inset ring-stroke-soft-200 outline-none focus-visible:shadow-focus-primary",
                        filter.hasMobile ? "bg-bg-strong-950 text-text-white-0" : "bg-bg-white-0 text-text-sub-600",
                      )}
                    >
                      Только мобильные
                      {withMobile !== null && <span className="tabular-nums opacity-70">{formatNumber(withMobile)}</span>}
                    </button>
                  </Tooltip>
                )}
              </span>
            );
          })}
        </div>
        <span role="status" className="ml-auto text-paragraph-sm text-text-sub-600 tabular-nums" data-slot="registry-count">
          {loading ? (
            searchText(filter.q) ? (
              "Ищу…"
            ) : (
              "Загружаю…"
            )
          ) : (
            <>
              Показано {formatNumber(rows.length)}
              {total !== null ? (
                ` из ${formatNumber(total)}`
              ) : countState !== "failed" ? (
                <>
                  {" из "}
                  <Skeleton className="inline-block h-3.5 w-10 align-middle" />
                </>
              ) : null}
            </>
          )}
        </span>
      </div>
      <RegistryTable
        rows={rows}
        scrollerRef={scroller}
        headerRef={header}
        gridRef={grid}
        virtualizerRef={virtualizer}
        topReserve={topReserve}
        canLoadMore={canLoadMore}
        onLoadMore={loadMore}
        selected={selection.selected}
        cursor={cursorShown ? selection.focus : null}
        headerState={triState(ids, selection.selected)}
        stale={stale}
        firstLoad={firstLoad}
        failure={registry.isError && !registry.isFetchNextPageError ? registry.error : null}
        empty={ready && rows.length === 0}
        more={more}
        bottomReserve={bottomReserve}
        onHeaderToggle={() => change((s) => toggleLoaded(s, ids))}
        onRowClick={onRowClick}
        onRowCheck={onRowCheck}
        onOpen={onRowOpen}
        onRetryFirst={() => void registry.refetch()}
        onRetryMore={() => void registry.fetchNextPage()}
        onReset={reset}
        onGridFocus={onGridFocus}
      />
      <RegistrySelectionBar
        mode={mode}
        chosen={selection.selected.size}
        searchedChosen={searchedChosen}
        total={total}
        countState={countState}
        onAll={() => setWholeMark(selection.selected)}
        onDropSearched={() =>
          change((s) => {
            const selected = new Set(s.selected);
            for (const row of rows) if (isSearched(knownState(row.enrichment_state))) selected.delete(row.id);
            return { ...s, selected };
          })
        }
        onLaunch={launch}
        onGive={give}
        onClear={() => change(clear)}
        onRecount={() => void summary.refetch()}
      />
      <OkvedPicker
        open={pickerOpen}
        codes={filter.okved}
        mode={filter.okvedMode}
        names={names}
        onLearn={learn}
        onDone={(codes, okvedMode) => {
          setFilter((f) => ({ ...f, okved: codes, okvedMode }));
          setPickerOpen(false);
        }}
        onDismiss={() => setPickerOpen(false)}
      />
    </div>
  );
}
