import { useCallback, useEffect, useLayoutEffect, useRef, useSyncExternalStore } from "react";
import { createPlacesExport } from "../../places";
import { nameWithDate } from "../../../lib/format";
import type { ExportFormat, PlacesTarget } from "../../../lib/records";
import { createExport } from "../api";
import {
  datasetFileNames,
  exportKey,
  phaseOf,
  placesFileName,
  resetExport,
  resumeExport,
  startExport,
  subscribe,
  type ExportPhase,
  type ExportSpec,
} from "./exportRunner";

export interface ExportHandle {
  phase: ExportPhase;
  start: (format?: ExportFormat) => void;
  reset: () => void;
}

// One record's export as every screen showing it sees it. The first screen
// shown after a reload resumes a run this tab had started.
export function useExport(spec: ExportSpec | null): ExportHandle {
  const key = spec ? exportKey(spec.scope, spec.id) : "";
  // The spec of the last drawing, for the resume below and for a start pressed later.
  const latest = useRef(spec);
  useLayoutEffect(() => {
    latest.current = spec;
  });
  const phase = useSyncExternalStore(
    useCallback((listener: () => void) => (key ? subscribe(key, listener) : () => {}), [key]),
    () => (key ? phaseOf(key) : idlePhase),
  );
  useEffect(() => {
    if (key && latest.current) void resumeExport(latest.current);
  }, [key]);
  const start = useCallback((format: ExportFormat = "xlsx") => {
    if (latest.current) void startExport(latest.current, format);
  }, []);
  const reset = useCallback(() => {
    if (key) resetExport(key);
  }, [key]);
  return { phase, start, reset };
}

const idlePhase: ExportPhase = { kind: "idle" };

export function useDatasetExport(datasetId: number | null, datasetTitle: string | null | undefined): ExportHandle {
  return useExport(
    datasetId
      ? {
          scope: "datasets",
          id: datasetId,
          create: (format) => createExport(format, datasetId),
          fileNameOf: (format) => datasetFileNames[format],
          title: nameWithDate(datasetTitle ?? null),
        }
      : null,
  );
}

const twoDigits = (n: number) => String(n).padStart(2, "0");

// "Гео сбор — Школы — Москва — 05.03.2026".
export function placesExportName(target: Pick<PlacesTarget, "business_type_label" | "city_name">, today: Date = new Date()): string {
  const date = `${twoDigits(today.getDate())}.${twoDigits(today.getMonth() + 1)}.${today.getFullYear()}`;
  return `Гео сбор — ${target.business_type_label} — ${target.city_name} — ${date}`;
}

export function usePlacesExport(target: PlacesTarget | null | undefined): ExportHandle {
  return useExport(
    target
      ? {
          scope: "places",
          id: target.id,
          create: () => createPlacesExport(target.id),
          fileNameOf: () => placesFileName,
          title: placesExportName(target),
        }
      : null,
  );
}
