import { useRef, useState } from "react";
import { errorText } from "../../lib/apiError";
import { revealInFinder, saveWorkbookLocally } from "../../lib/apiEndpoints";
import { fetchAllPlaces } from "./api";
import { formatNumber, pluralRu } from "../../lib/format";
import { pickSelectedRows } from "./model/handoff";
import { localWorkbookName, workbookColumns, workbookRow } from "./model/workbook";
import { revealAction } from "../../lib/platformWords";
import type { PlaceRow, PlacesFilter, PlacesTarget } from "../../lib/records";
import { XlsxWriter, xlsxMimeType } from "../../lib/xlsxWriter";
import { useToast } from "../../frame/kit/Toast";

const toastMs = 9000;

export interface WorkbookChoice {
  whole: boolean;
  filter: PlacesFilter;
  chosenIds: readonly number[];
  shown: readonly PlaceRow[];
  seen: ReadonlyMap<number, PlaceRow>;
}

// The chosen places as a workbook built here and saved into Downloads (or
// downloaded by the browser); one at a time.
export function useLocalWorkbook(target: PlacesTarget | null) {
  const { toast } = useToast();
  const [running, setRunning] = useState(false);
  const busy = useRef(false);

  const run = async (choice: WorkbookChoice) => {
    if (busy.current || !target) return;
    busy.current = true;
    setRunning(true);
    try {
      const rows = choice.whole ? await fetchAllPlaces(choice.filter) : pickSelectedRows(choice.chosenIds, choice.shown, choice.seen);
      if (rows.length === 0) {
        toast({ title: "Нечего выгружать", variant: "info", duration: 5000 });
        return;
      }
      const bytes = XlsxWriter.build("Места", workbookColumns, rows.map(workbookRow));
      const path = await saveWorkbookLocally(localWorkbookName(target, rows.length), bytes, xlsxMimeType);
      const count = `${formatNumber(rows.length)} ${pluralRu(rows.length, "место", "места", "мест")}`;
      toast({
        title: path ? "Файл в «Загрузках»" : "Файл скачан",
        description: count,
        variant: "success",
        duration: toastMs,
        action: path ? { label: revealAction, onClick: () => void revealInFinder(path).catch(() => {}) } : undefined,
      });
    } catch (failure) {
      toast({ title: "Не получилось выгрузить", description: errorText(failure, "Файл не собрался"), variant: "error", duration: toastMs });
    } finally {
      busy.current = false;
      setRunning(false);
    }
  };

  return { running, run };
}
