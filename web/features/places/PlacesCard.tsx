import { Store } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import { errorText, failureTitle } from "../../lib/apiError";
import { formatNumber } from "../../lib/format";
import { useLaunchOpener } from "../../lib/launchEvents";
import type { PackSource, PlaceRow, PlacesTarget } from "../../lib/records";
import { ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader, CardIcon } from "../../frame/kit/Card";
import { InlineNotice, type NoticeTone } from "../../frame/kit/InlineNotice";
import { heldFailure } from "../../frame/kit/QueryFailure";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { pageSize } from "../../lib/queries/keys";
import { bothubHandoff } from "./api";
import { handoffText, selectionName } from "./model/handoff";
import { drawnRows, placesFilterOf, showMore, type ListChoice, type PhoneKind, type PhoneTab } from "./model/placesList";
import { dot } from "./model/text";
import { PlacesFilterBar } from "./PlacesFilterBar";
import { PlacesSelectionToolbar, useToolbarHop } from "./PlacesSelectionToolbar";
import { PlacesTable } from "./PlacesTable";
import { usePlaces } from "./queries";
import { useLocalWorkbook } from "./useLocalWorkbook";
import { usePlacesSelection } from "./usePlacesSelection";
import { useShowMoreFocus } from "./useShowMoreFocus";

interface Notice {
  tone: NoticeTone;
  text: string;
}

// What the list hands to the dialog that gives places to a caller.
export interface PlacesPackRequest {
  source: PackSource;
  count: number;
  suggestedName: string;
  onDone: () => void;
}

export interface PlacesCardProps {
  target: PlacesTarget;
  districtId: number | null;
  districtName: string | null;
  hasDistricts: boolean;
  onOpenPlace: (id: number) => void;
  drawerOpen: boolean;
  cardRef: React.Ref<HTMLElement>;
  onGivePack: (request: PlacesPackRequest) => void;
}

export function PlacesCard(props: PlacesCardProps) {
  const { target, districtId, districtName, hasDistricts, onOpenPlace, drawerOpen, cardRef, onGivePack } = props;
  const [tab, setTab] = useState<PhoneTab>("all");
  const [kind, setKind] = useState<PhoneKind>("any");
  const [lowRating, setLowRating] = useState(false);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [handingOff, setHandingOff] = useState(false);
  const seen = useRef(new Map<number, PlaceRow>());
  const openLaunch = useLaunchOpener();
  const workbook = useLocalWorkbook(target);
  const hop = useToolbarHop();

  const choice: ListChoice = { districtId, tab, kind, lowRating };
  const filter = useMemo(
    () => placesFilterOf(target.id, { districtId, tab, kind, lowRating }),
    [target.id, districtId, tab, kind, lowRating],
  );
  const filterKey = JSON.stringify(filter);
  const places = usePlaces(filter, target.state === "active");
  const loaded = useMemo(() => places.data?.pages.flatMap((page) => page.items) ?? [], [places.data]);
  const pagesLoaded = places.data?.pages.length ?? 0;
  const counts = places.data?.pages[0]?.counts;
  const matched = counts?.matched;

  // Per filter: how many pages are drawn, and the failure held while the list is asked again.
  const [listState, setListState] = useState({ key: filterKey, pagesShown: 1, failure: null as unknown });
  const sameFilter = listState.key === filterKey;
  const pagesShown = sameFilter ? listState.pagesShown : 1;
  const failure = heldFailure(places, sameFilter ? listState.failure : null);
  if (!sameFilter || listState.failure !== failure) setListState({ key: filterKey, pagesShown, failure });

  const drawn = drawnRows(loaded.length, pagesLoaded, pagesShown, pageSize.places);
  const rows = useMemo(() => loaded.slice(0, drawn), [loaded, drawn]);
  const hasMore = loaded.length > drawn || places.hasNextPage;
  // Every row ever shown, so that chosen rows of other pages can still be saved.
  useEffect(() => {
    for (const row of rows) seen.current.set(row.id, row);
  }, [rows]);

  const selection = usePlacesSelection({ filterKey, rows, drawerOpen, leaveToolbar: hop.leave });
  const { chosen, whole } = selection;

  const chooseTab = (next: PhoneTab) => {
    setTab(next);
    if (next !== "found") setKind("any");
  };

  const count = whole ? (matched ?? 0) : chosen.length;
  const name = () => selectionName(target, districtName, whole ? null : chosen.length, choice);

  const handOff = async () => {
    setHandingOff(true);
    setNotice(null);
    try {
      const result = await bothubHandoff(filter, whole ? [] : chosen);
      const text = handoffText(result);
      setNotice({ tone: text.tone, text: text.text });
      if (result.organization_ids.length > 0) {
        const suggestedName = name();
        selection.clear();
        openLaunch({
          count: result.organization_ids.length,
          organizationIds: result.organization_ids,
          preferredMethod: "bothub",
          suggestedName,
        });
      }
    } catch (failure) {
      setNotice({ tone: "error", text: errorText(failure, "Не получилось подготовить отправку в BotHub") });
    } finally {
      setHandingOff(false);
    }
  };

  const giveToCaller = () => {
    const byIds = !whole;
    onGivePack({
      source: {
        kind: "places",
        target_id: target.id,
        place_ids: byIds ? chosen : [],
        district_id: byIds ? null : filter.district_id,
        phone: byIds || tab === "org_mobile" ? null : filter.phone,
        phone_kind: byIds ? null : filter.phone_kind,
        rating_below: byIds ? null : filter.rating_below,
      },
      count,
      suggestedName: name(),
      onDone: () => selection.clear(),
    });
  };

  const exportWorkbook = () => void workbook.run({ whole, filter, chosenIds: chosen, shown: rows, seen: seen.current });

  const table = useRef<HTMLDivElement>(null);
  const moreFocus = useShowMoreFocus(rows.length, table, "[data-slot=place-row] [data-slot=place-name]");
  const more = () => {
    moreFocus.pressed(rows.length);
    const next = showMore(loaded.length, pagesLoaded, pagesShown, pageSize.places);
    setListState({ key: filterKey, pagesShown: next.pagesShown, failure });
    if (next.fetch) void places.fetchNextPage();
  };
  const forgetMore = moreFocus.forget;
  useEffect(() => forgetMore(), [filterKey, forgetMore]);

  const filtered = tab !== "all" || lowRating;
  const firstLoad = places.isPending && !failure;

  return (
    <section ref={cardRef} data-slot="places-card" aria-labelledby="places-title" className="scroll-mt-4">
      <Card className="pt-0">
        <CardHeader>
          <CardIcon as={Store} />
          <h2 id="places-title" className="truncate text-label-sm text-text-strong-950">
            {hasDistricts || districtName ? `Места${dot}${districtName ?? "все районы"}` : "Места"}
          </h2>
        </CardHeader>
        <div className="flex flex-col gap-3 px-4 pb-4">
          <PlacesFilterBar
            tab={tab}
            kind={kind}
            lowRating={lowRating}
            counts={counts}
            onTab={chooseTab}
            onKind={setKind}
            onLowRating={() => setLowRating((on) => !on)}
          />
          {notice && (
            <InlineNotice tone={notice.tone} action={{ label: "Понятно", onClick: () => setNotice(null) }}>
              {notice.text}
            </InlineNotice>
          )}
          {failure && rows.length === 0 ? (
            <InlineNotice tone="error" action={{ label: "Повторить", onClick: () => void places.refetch(), busy: places.isFetching }}>
              {failureTitle(failure, "Места не загрузились")}
            </InlineNotice>
          ) : !firstLoad && rows.length === 0 ? (
            <div className="flex flex-col items-center gap-3 py-10 text-center">
              <span className="text-label-md text-text-strong-950">
                {filtered ? "Под эти кнопки мест нет" : districtId !== null ? "В этом районе мест нет" : "Мест пока нет"}
              </span>
              {filtered && (
                <ButtonRoot
                  variant="neutral"
                  mode="stroke"
                  size="xsmall"
                  onClick={() => {
                    chooseTab("all");
                    setLowRating(false);
                  }}
                >
                  Показать все
                </ButtonRoot>
              )}
            </div>
          ) : (
            <PlacesTable
              tableRef={table}
              rows={rows}
              firstLoad={firstLoad}
              dimmed={places.isPlaceholderData}
              isChosen={selection.isChosen}
              headerState={selection.headerState}
              onToggleAll={selection.toggleAll}
              onToggleRow={selection.toggleRow}
              onChosenKeyDown={hop.enterFrom}
              onOpenPlace={onOpenPlace}
              onLinkFailure={(hint) => setNotice({ tone: "error", text: `Не удалось открыть: ${hint}` })}
            />
          )}
          {rows.length > 0 && (
            <ShowMoreFooter more={hasMore} loading={places.isFetchingNextPage} onMore={more}>
              <span data-slot="places-shown">
                Показано {formatNumber(rows.length)}
                {typeof matched === "number" && matched > rows.length ? ` из ${formatNumber(matched)}` : ""}
              </span>
            </ShowMoreFooter>
          )}
        </div>
      </Card>
      <PlacesSelectionToolbar
        shown={selection.shown}
        barRef={hop.bar}
        barProps={hop.barProps}
        besideDrawer={drawerOpen}
        whole={whole}
        chosen={chosen.length}
        matched={matched ?? null}
        allShownChosen={selection.allShown}
        orgMobileTab={tab === "org_mobile"}
        handingOff={handingOff}
        exporting={workbook.running}
        onWhole={selection.chooseWhole}
        onBothub={() => void handOff()}
        onGive={giveToCaller}
        onExport={exportWorkbook}
        onClear={selection.clear}
      />
    </section>
  );
}
