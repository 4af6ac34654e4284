import { useEffect, useState } from "react";
import type { PlaceRow } from "../../lib/records";

// The chosen places of the list: some by their ids, or the whole filter.
// Any change of the filter empties the choice; Escape empties it too, unless
// the place card or a dialog is open to take its own Escape.
export function usePlacesSelection({
  filterKey,
  rows,
  drawerOpen,
  leaveToolbar,
}: {
  filterKey: string;
  rows: readonly PlaceRow[];
  drawerOpen: boolean;
  // Gives the keyboard back to the row it came from when the toolbar goes.
  leaveToolbar: () => void;
}) {
  const [chosen, setChosen] = useState<number[]>([]);
  const [whole, setWhole] = useState(false);
  const [chosenFor, setChosenFor] = useState(filterKey);
  if (chosenFor !== filterKey) {
    setChosenFor(filterKey);
    setChosen([]);
    setWhole(false);
  }
  useEffect(() => leaveToolbar(), [filterKey, leaveToolbar]);

  const clear = () => {
    leaveToolbar();
    setChosen([]);
    setWhole(false);
  };

  const shown = whole || chosen.length > 0;
  useEffect(() => {
    if (!shown || drawerOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      // An open dialog takes its own Escape.
      if (document.querySelector("[role=dialog], [role=alertdialog]")) return;
      leaveToolbar();
      setChosen([]);
      setWhole(false);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [shown, drawerOpen, leaveToolbar]);

  const chosenSet = new Set(chosen);
  const allShown = rows.length > 0 && rows.every((row) => chosenSet.has(row.id));
  const someShown = rows.some((row) => chosenSet.has(row.id));
  const headerState: boolean | "indeterminate" = whole || allShown ? true : someShown ? "indeterminate" : false;

  const toggleAll = () => {
    setWhole(false);
    if (whole || allShown) setChosen([]);
    else setChosen((old) => [...old, ...rows.map((r) => r.id).filter((id) => !old.includes(id))]);
  };

  // Unticking one row of the whole filter keeps the other shown rows.
  const toggleRow = (id: number) => {
    if (whole) {
      setWhole(false);
      setChosen(rows.map((r) => r.id).filter((other) => other !== id));
    } else setChosen((old) => (old.includes(id) ? old.filter((x) => x !== id) : [...old, id]));
  };

  return {
    chosen,
    whole,
    shown,
    allShown,
    headerState,
    isChosen: (id: number) => whole || chosenSet.has(id),
    chooseWhole: () => setWhole(true),
    clear,
    toggleAll,
    toggleRow,
  };
}
