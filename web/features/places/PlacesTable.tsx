import type { KeyboardEvent, Ref } from "react";
import type { PlaceRow } from "../../lib/records";
import { InfoHint } from "../../frame/kit/DashboardCardKit";
import { Checkbox } from "../../frame/kit/Checkbox";
import { Skeleton } from "../../frame/kit/Skeleton";
import { cn } from "../../frame/kit/utils";
import { directorLegend } from "./model/placesList";
import { DirectorCell, LinksCell, RatingCell } from "./PlaceRowCells";

export interface PlacesTableProps {
  tableRef?: Ref<HTMLDivElement>;
  rows: readonly PlaceRow[];
  // Placeholder rows while the first page loads.
  firstLoad: boolean;
  // The previous filter's rows while the new one loads.
  dimmed: boolean;
  isChosen: (id: number) => boolean;
  headerState: boolean | "indeterminate";
  onToggleAll: () => void;
  onToggleRow: (id: number) => void;
  // Tab from a chosen row's check box into the selection toolbar.
  onChosenKeyDown: (event: KeyboardEvent<HTMLElement>) => void;
  onOpenPlace: (id: number) => void;
  onLinkFailure: (hint: string) => void;
}

export function PlacesTable(props: PlacesTableProps) {
  const {
    tableRef,
    rows,
    firstLoad,
    dimmed,
    isChosen,
    headerState,
    onToggleAll,
    onToggleRow,
    onChosenKeyDown,
    onOpenPlace,
    onLinkFailure,
  } = props;
  return (
    <div ref={tableRef} className="overflow-x-auto">
      <table
        className={cn("w-full min-w-[900px] table-fixed border-separate border-spacing-0 transition-opacity", dimmed && "opacity-50")}
        aria-busy={firstLoad || dimmed}
      >
        <colgroup>
          <col style={{ width: 40 }} />
          <col style={{ width: "30%" }} />
          <col style={{ width: "13%" }} />
          <col style={{ width: "25%" }} />
          <col style={{ width: "22%" }} />
          <col style={{ width: 124 }} />
        </colgroup>
        <thead>
          <tr className="text-left text-paragraph-sm text-text-sub-600">
            <th className="rounded-l-lg bg-bg-weak-50 px-3 py-2 font-normal">
              <Checkbox
                aria-label="Выбрать все показанные"
                checked={headerState}
                disabled={firstLoad || rows.length === 0}
                onCheckedChange={onToggleAll}
              />
            </th>
            <th className="bg-bg-weak-50 px-3 py-2 font-normal">Название</th>
            <th className="bg-bg-weak-50 px-3 py-2 font-normal">Рейтинг</th>
            <th className="bg-bg-weak-50 px-3 py-2 font-normal">
              <span className="inline-flex items-center gap-1">
                Директор
                <InfoHint label="Что значит значок перед ФИО" content={directorLegend} />
              </span>
            </th>
            <th className="bg-bg-weak-50 px-3 py-2 font-normal">Повод для звонка</th>
            <th className="rounded-r-lg bg-bg-weak-50 px-3 py-2 font-normal">
              <span className="sr-only">Ссылки</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {firstLoad
            ? Array.from({ length: 6 }, (_, i) => (
                <tr key={i}>
                  <td colSpan={6} className="px-3 py-2">
                    <Skeleton className="h-10" delay={i * 60} />
                  </td>
                </tr>
              ))
            : rows.map((place) => {
                const chosen = isChosen(place.id);
                return (
                  <tr
                    key={place.id}
                    data-slot="place-row"
                    data-place-id={place.id}
                    className="group/row cursor-pointer"
                    onClick={() => onOpenPlace(place.id)}
                  >
                    <td
                      className="border-b border-stroke-soft-200 px-3 py-3 group-hover/row:bg-bg-weak-50"
                      onClick={(e) => e.stopPropagation()}
                    >
                      <Checkbox
                        aria-label={chosen ? `Убрать «${place.title}» из выбора` : `Выбрать «${place.title}»`}
                        checked={chosen}
                        onKeyDown={chosen ? onChosenKeyDown : undefined}
                        onCheckedChange={() => onToggleRow(place.id)}
                      />
                    </td>
                    <td className="border-b border-stroke-soft-200 px-3 py-3 group-hover/row:bg-bg-weak-50">
                      <div className="flex min-w-0 flex-col gap-0.5">
                        <button
                          type="button"
                          data-slot="place-name"
                          className="truncate text-left text-label-sm text-text-strong-950 outline-none hover:underline focus-visible:underline"
                          onClick={(event) => {
                            event.stopPropagation();
                            onOpenPlace(place.id);
                          }}
                        >
                          {place.title}
                        </button>
                        {place.subtype_label && <span className="truncate text-paragraph-xs text-text-sub-600">{place.subtype_label}</span>}
                      </div>
                    </td>
                    <td className="border-b border-stroke-soft-200 px-3 py-3 text-paragraph-sm group-hover/row:bg-bg-weak-50">
                      <RatingCell place={place} />
                    </td>
                    <td className="border-b border-stroke-soft-200 px-3 py-3 text-paragraph-sm group-hover/row:bg-bg-weak-50">
                      <DirectorCell place={place} />
                    </td>
                    <td className="border-b border-stroke-soft-200 px-3 py-3 text-paragraph-sm group-hover/row:bg-bg-weak-50">
                      <span className="line-clamp-2 text-text-sub-600">{place.call_reason?.trim() || "—"}</span>
                    </td>
                    <td className="border-b border-stroke-soft-200 px-2 py-3 group-hover/row:bg-bg-weak-50">
                      <LinksCell place={place} onFailure={onLinkFailure} />
                    </td>
                  </tr>
                );
              })}
        </tbody>
      </table>
    </div>
  );
}
