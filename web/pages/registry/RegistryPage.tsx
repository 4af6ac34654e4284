import { useDeferredValue, useMemo, useState } from "react";
import { useLocation } from "react-router";
import { useLaunchOpener } from "../../lib/launchEvents";
import { regionName } from "../../lib/regions";
import { isSearched } from "../../lib/vocab";
import { compactFilter } from "../../features/datasets";
import {
  barMode,
  bottomReserveOf,
  clear,
  filterTags,
  knownState,
  narrows,
  OkvedPicker,
  okvedGroups,
  preferredMethodOf,
  queryIdentity,
  RegistryFilterBar,
  RegistrySelectionBar,
  RegistryStateBar,
  RegistryTable,
  searchText,
  suggestedName,
  toggleLoaded,
  toQuery,
  triState,
  useMoreRetry,
  useOkvedNames,
  useRegistryCount,
  useRegistryFilter,
  useRegistryGrid,
  useRegistryKeys,
  useRegistryRows,
  useRegistrySelection,
} from "../../features/register";
import { useGivePack } from "../../features/givePack";
import { Skeleton } from "../../frame/kit/Skeleton";
import { ToastHost } from "../../frame/kit/ToastHost";

export function RegistryPage() {
  // The first frame is a light placeholder; the register is drawn right after it.
  const drawn = useDeferredValue(true, false);
  if (!drawn) {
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
  const openLaunch = useLaunchOpener();
  const givePack = useGivePack();
  const [pickerOpen, setPickerOpen] = useState(false);

  const { filter, setFilter, typed, setTyped, reset } = useRegistryFilter();
  const query = useMemo(() => toQuery(filter), [filter]);
  const identity = queryIdentity(query);
  const list = useRegistryRows(query);
  const { rows, ids } = list;
  const { total, withMobile, countState, recount } = useRegistryCount(query, identity);
  const { names, learn } = useOkvedNames(list.loadedRows);
  const table = useRegistryGrid(identity);
  const picked = useRegistrySelection(identity, ids, table.focusGrid);
  const { selection, whole, chosenIds, justLaunched, change } = picked;

  const isNarrow = narrows(filter);
  const mode = barMode({
    chosen: selection.selected.size,
    whole,
    loaded: ids.length,
    allLoadedChosen: triState(ids, selection.selected) === "all",
    total,
    countState,
    narrows: isNarrow,
    justLaunched,
    queryHasFields: identity !== "{}",
    listSettled: list.ready,
  });
  const bottomReserve = bottomReserveOf(mode.kind !== "none");
  const onGridFocus = useRegistryKeys(table, bottomReserve, rows, ids, picked);
  const retryMore = useMoreRetry(table, identity, ids, picked, () => void list.registry.fetchNextPage());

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
    if (selection.selected.size > 0 && !whole) {
      givePack.open({
        source: { kind: "registry", filter: { organization_ids: chosenIds } },
        count: chosenIds.length,
        suggestedName: name(),
        onDone: picked.dropAll,
      });
    } else if (canWholeAct) {
      // The whole filter goes with its total, never just the rows loaded so far.
      givePack.open({
        source: { kind: "registry", filter: compactFilter(query) },
        count: total ?? undefined,
        suggestedName: name(),
        onDone: picked.dropAll,
      });
    }
  };

  const searchedChosen = rows.filter((r) => selection.selected.has(r.id) && isSearched(knownState(r.enrichment_state))).length;
  const searchBusy = searchText(typed) !== searchText(filter.q) || (list.loading && searchText(filter.q) !== "");

  return (
    <div className="flex h-full min-h-0 flex-col gap-3 px-6 pt-5" data-slot="registry-page">
      <h1 className="sr-only">Реестр</h1>
      <RegistryFilterBar
        filter={filter}
        onChange={setFilter}
        search={{ text: typed, onText: setTyped, busy: searchBusy, inputRef: table.searchBox }}
        tags={tags}
        okvedTagCount={groups.length}
        onOkved={() => setPickerOpen(true)}
        showReset={identity !== "{}" || typed !== ""}
        onReset={reset}
      />
      <RegistryStateBar
        filter={filter}
        onChange={setFilter}
        withMobile={withMobile}
        loading={list.loading}
        shown={rows.length}
        total={total}
        countState={countState}
      />
      <RegistryTable
        rows={rows}
        scrollerRef={table.scroller}
        headerRef={table.headerRef}
        gridRef={table.grid}
        virtualizerRef={table.virtualizer}
        topReserve={table.topReserve}
        canLoadMore={list.canLoadMore}
        onLoadMore={list.loadMore}
        selected={selection.selected}
        cursor={picked.cursorShown ? selection.focus : null}
        headerState={triState(ids, selection.selected)}
        stale={list.stale}
        firstLoad={list.firstLoad}
        failure={list.failure}
        retryingFirst={list.registry.isFetching}
        empty={list.ready && rows.length === 0}
        more={list.more}
        bottomReserve={bottomReserve}
        onHeaderToggle={() => change((s) => toggleLoaded(s, ids))}
        onRowClick={picked.onRowClick}
        onRowCheck={picked.onRowCheck}
        onOpen={picked.onRowOpen}
        onRetryFirst={() => void list.registry.refetch()}
        onRetryMore={retryMore}
        onReset={reset}
        onGridFocus={onGridFocus}
      />
      <RegistrySelectionBar
        mode={mode}
        chosen={selection.selected.size}
        searchedChosen={searchedChosen}
        total={total}
        countState={countState}
        onAll={picked.chooseWhole}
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
        onRecount={recount}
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
