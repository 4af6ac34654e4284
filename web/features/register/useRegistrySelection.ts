import { useCallback, useEffect, useEffectEvent, useLayoutEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { onLaunched, type LaunchedDetail } from "../../lib/launchEvents";
import { useNotify } from "../../frame/kit/ToastHost";
import { useCompanyDrawer } from "./company/companyDrawer";
import { click, emptySelection, resolveWhole, toggle, type RegistrySelection } from "./selection";

export interface RegistrySelectionState {
  selection: RegistrySelection;
  setSelection: (change: (selection: RegistrySelection) => RegistrySelection) => void;
  // The cursor row is framed only after the keyboard moved it.
  cursorShown: boolean;
  setCursorShown: (shown: boolean) => void;
  // Every company of the query is chosen, not just the loaded ones.
  whole: boolean;
  chooseWhole: () => void;
  chosenIds: number[];
  // A launch was just made from exactly this query.
  justLaunched: boolean;
  // A selection change; whole mode is resolved into the loaded rows first.
  change: (op: (selection: RegistrySelection) => RegistrySelection) => void;
  dropAll: () => void;
  openCard: (id: number) => void;
  // Row handlers that keep their identity, so scrolling redraws only the rows that come into view.
  onRowClick: (id: number, event: MouseEvent) => void;
  onRowCheck: (id: number) => void;
  onRowOpen: (id: number) => void;
}

// The chosen companies of the register's query `identity`, whose loaded rows are `ids`.
// `focusGrid` puts the focus back on the grid after a click on a row.
export function useRegistrySelection(identity: string, ids: readonly number[], focusGrid: () => void): RegistrySelectionState {
  const drawer = useCompanyDrawer();
  const notify = useNotify();
  const [selection, setSelection] = useState<RegistrySelection>(emptySelection);
  const [cursorShown, setCursorShown] = useState(false);
  const [wholeMark, setWholeMark] = useState<ReadonlySet<number> | null>(null);
  const [launchedQuery, setLaunchedQuery] = useState<string | null>(null);

  // A new query starts the selection over, and says so when companies were chosen.
  const [selectionQuery, setSelectionQuery] = useState(identity);
  const [dropped, setDropped] = useState(0);
  if (selectionQuery !== identity) {
    setSelectionQuery(identity);
    if (selection.selected.size > 0) setDropped((n) => n + 1);
    setSelection(emptySelection);
    setCursorShown(false);
    setWholeMark(null);
    setLaunchedQuery(null);
  }
  const sayDropped = useEffectEvent(() => notify("Выбор сброшен"));
  useEffect(() => {
    if (dropped > 0) sayDropped();
  }, [dropped]);

  // After a launch on exactly these companies or this filter, the selection goes.
  const launched = useEffectEvent((detail: LaunchedDetail) => {
    const chosen = [...selection.selected].sort((a, b) => a - b);
    const sameIds =
      detail.organizationIds !== null &&
      detail.organizationIds.length === chosen.length &&
      [...detail.organizationIds].sort((a, b) => a - b).every((id, i) => id === chosen[i]);
    const sameFilter = detail.filter !== null && JSON.stringify(detail.filter) === identity;
    if (!sameIds && !sameFilter) return;
    setSelection(emptySelection);
    setWholeMark(null);
    setLaunchedQuery(identity);
  });
  useEffect(() => onLaunched((detail) => launched(detail)), []);

  const whole = wholeMark !== null && selection.selected === wholeMark;
  const chosenIds = useMemo(() => [...selection.selected].sort((a, b) => a - b), [selection.selected]);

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

  const latest = useRef({ ids, change, openCard, focusGrid });
  useLayoutEffect(() => {
    latest.current = { ids, change, openCard, focusGrid };
  });
  const onRowClick = useCallback((id: number, event: MouseEvent) => {
    const { ids: shown, change: apply } = latest.current;
    apply((s) => click(s, shown, id, { extend: event.shiftKey, toggle: event.ctrlKey || event.metaKey }));
    setCursorShown(false);
    latest.current.focusGrid();
  }, []);
  const onRowCheck = useCallback((id: number) => {
    latest.current.change((s) => toggle(s, id));
    latest.current.focusGrid();
  }, []);
  const onRowOpen = useCallback((id: number) => latest.current.openCard(id), []);

  return {
    selection,
    setSelection,
    cursorShown,
    setCursorShown,
    whole,
    chooseWhole: () => setWholeMark(selection.selected),
    chosenIds,
    justLaunched: launchedQuery === identity,
    change,
    dropAll: () => {
      setSelection(emptySelection);
      setWholeMark(null);
    },
    openCard,
    onRowClick,
    onRowCheck,
    onRowOpen,
  };
}
