import { Globe, Star, Store } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { errorText } from "../../lib/apiError";
import { bothubHandoff } from "../../lib/apiEndpoints";
import { formatNumber, formatPhoneRu, pluralRu } from "../../lib/format";
import { useLaunchOpener } from "../../lib/launchEvents";
import {
  directorLegend,
  directorMark,
  dot,
  formatRating,
  handoffText,
  isStagePending,
  kindCountKey,
  lowRatingThreshold,
  orgMobileSourceLabel,
  phoneKinds,
  phoneTabs,
  placesFilterOf,
  selectionName,
  sharedPhone,
  sharedPhoneHint,
  tabCountKey,
  type ListChoice,
  type PhoneKind,
  type PhoneTab,
} from "../../lib/placesModel";
import { usePlaces } from "../../lib/queries/places";
import type { PlaceRow, PlacesTarget } from "../../lib/records";
import { InfoHint, SegmentedToggle } from "../../frame/cards/DashboardCardKit";
import { ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader, CardIcon } from "../../frame/kit/Card";
import { Checkbox } from "../../frame/kit/Checkbox";
import { CompactButtonRoot } from "../../frame/kit/CompactButton";
import { InlineNotice, type NoticeTone } from "../../frame/kit/InlineNotice";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatusDot } from "../../frame/kit/Status";
import { Tooltip } from "../../frame/kit/Tooltip";
import { cn } from "../../frame/kit/utils";
import { useGivePack } from "../../features/givePack";
import { RegistryIcon, TwoGisIcon, YandexMapsIcon } from "../../frame/places/BrandIcons";
import { companyCardTitle, companyCardUrl, hostOf, openOutside, siteRoot } from "../../frame/places/externalLinks";
import { PlacesSelectionToolbar, useToolbarHop } from "./PlacesSelectionToolbar";
import { useLocalWorkbook } from "./useLocalWorkbook";

const tabDots: Partial<Record<PhoneTab, "success" | "faded" | "warning">> = {
  found: "success",
  org_mobile: "faded",
  missing: "warning",
};

const markColor: Record<string, string> = {
  success: "bg-success-base",
  information: "bg-information-base",
  faded: "bg-faded-base",
  warning: "bg-warning-base",
};

const countText = (counts: Record<string, number> | undefined, key: string) => {
  const n = counts?.[key];
  return typeof n === "number" ? <span className="text-text-soft-400 tabular-nums">{formatNumber(n)}</span> : null;
};

function RatingCell({ place }: { place: PlaceRow }) {
  const yandex = place.rating === null || place.rating === undefined || place.rating === "" ? null : Number(place.rating);
  const twogis =
    place.rating_2gis === null || place.rating_2gis === undefined || place.rating_2gis === "" ? null : Number(place.rating_2gis);
  const reviews = place.reviews_count ?? place.ratings_count;
  if (yandex === null && twogis === null) return <span className="text-text-soft-400">—</span>;
  return (
    <div className="flex flex-col gap-0.5">
      <span className="flex items-center gap-2">
        {yandex !== null && (
          <Tooltip content={`Яндекс Карты: ${formatRating(yandex)}`}>
            <span className="inline-flex items-center gap-1 tabular-nums">
              <Star aria-hidden="true" className="size-3.5 fill-warning-base text-warning-base" />
              {formatRating(yandex)}
            </span>
          </Tooltip>
        )}
        {twogis !== null && (
          <span className="inline-flex items-center gap-1 tabular-nums">
            <TwoGisIcon size={12} />
            {formatRating(twogis)}
          </span>
        )}
      </span>
      {yandex !== null && typeof reviews === "number" && (
        <span className="text-paragraph-xs text-text-soft-400">
          {formatNumber(reviews)} {pluralRu(reviews, "отзыв", "отзыва", "отзывов")}
        </span>
      )}
    </div>
  );
}

function DirectorCell({ place }: { place: PlaceRow }) {
  const director = place.director;
  const name = director?.fio?.trim();
  if (director && name) {
    const mark = directorMark(director);
    let below: ReactNode;
    if (director.phone?.trim()) {
      below = sharedPhone(director) ? (
        <Tooltip content={`Номер директора — он же общий. ${sharedPhoneHint}`}>
          <span>
            {formatPhoneRu(director.phone)}
            {dot}он же общий
          </span>
        </Tooltip>
      ) : (
        formatPhoneRu(director.phone)
      );
    } else if (place.org_mobile) below = `${formatPhoneRu(place.org_mobile)}${dot}мобильный организации`;
    else if (director.email?.trim()) below = director.email;
    else below = "без телефона";
    return (
      <div className="flex min-w-0 flex-col gap-0.5">
        <span className="flex min-w-0 items-center gap-1.5">
          <Tooltip content={`${mark.title}. ${mark.hint}`}>
            <span role="img" aria-label={mark.spoken} className={cn("inline-flex size-2 shrink-0 rounded-full", markColor[mark.tone])} />
          </Tooltip>
          <span className="truncate">{name}</span>
        </span>
        <span className="truncate text-paragraph-xs text-text-sub-600">{below}</span>
      </div>
    );
  }
  if (place.org_mobile) {
    return (
      <div className="flex min-w-0 flex-col gap-0.5">
        <span>Мобильный организации</span>
        <span className="truncate text-paragraph-xs text-text-sub-600">
          {[formatPhoneRu(place.org_mobile), orgMobileSourceLabel(place.org_mobile_source)].filter(Boolean).join(dot)}
        </span>
      </div>
    );
  }
  return <span className="text-text-soft-400">{isStagePending(place) ? "Ещё ищем" : "Не нашли"}</span>;
}

interface LinkSpec {
  key: string;
  address: string | null;
  hint: string;
  label: string;
  icon: ReactNode;
}

function LinksCell({ place, onFailure }: { place: PlaceRow; onFailure: (hint: string) => void }) {
  const site = siteRoot(place.site_url);
  const card = companyCardUrl(place.inn);
  const links: LinkSpec[] = [
    {
      key: "site",
      address: site,
      hint: `Сайт: ${hostOf(site)}`,
      label: `Сайт «${place.title}» — ${hostOf(site)}`,
      icon: <Globe aria-hidden="true" className="size-4" />,
    },
    { key: "yandex", address: place.yandex_url, hint: "Яндекс Карты", label: "Яндекс Карты", icon: <YandexMapsIcon /> },
    { key: "twogis", address: place.twogis_url, hint: "2ГИС", label: "2ГИС", icon: <TwoGisIcon /> },
    { key: "card", address: card, hint: companyCardTitle, label: companyCardTitle, icon: <RegistryIcon /> },
  ];
  return (
    <div className="flex items-center gap-1" data-slot="place-links">
      {links.map((link) =>
        link.address ? (
          <Tooltip key={link.key} content={link.hint}>
            <CompactButtonRoot
              variant="ghost"
              size="large"
              aria-label={link.label}
              onClick={(event: MouseEvent) => {
                event.stopPropagation();
                const address = link.address as string;
                openOutside(address).catch(() => onFailure(link.hint));
              }}
            >
              {link.icon}
            </CompactButtonRoot>
          </Tooltip>
        ) : (
          <span key={link.key} aria-hidden="true" data-slot="place-link-slot" className="size-6 shrink-0" />
        ),
      )}
    </div>
  );
}

interface Notice {
  tone: NoticeTone;
  text: string;
}

export interface PlacesCardProps {
  target: PlacesTarget;
  districtId: number | null;
  districtName: string | null;
  hasDistricts: boolean;
  onOpenPlace: (id: number) => void;
  drawerOpen: boolean;
  cardRef: React.Ref<HTMLElement>;
}

export function PlacesCard({ target, districtId, districtName, hasDistricts, onOpenPlace, drawerOpen, cardRef }: PlacesCardProps) {
  const [tab, setTab] = useState<PhoneTab>("all");
  const [kind, setKind] = useState<PhoneKind>("any");
  const [lowRating, setLowRating] = useState(false);
  const [chosen, setChosen] = useState<number[]>([]);
  const [whole, setWhole] = useState(false);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [handingOff, setHandingOff] = useState(false);
  const seen = useRef(new Map<number, PlaceRow>());
  const openLaunch = useLaunchOpener();
  const givePack = useGivePack();
  const workbook = useLocalWorkbook(target);
  const hop = useToolbarHop();
  const leaveToolbar = hop.leave;

  const choice: ListChoice = { districtId, tab, kind, lowRating };
  const filter = useMemo(
    () => placesFilterOf(target.id, { districtId, tab, kind, lowRating }),
    [target.id, districtId, tab, kind, lowRating],
  );
  const places = usePlaces(filter, target.state === "active");
  const rows = useMemo(() => places.data?.pages.flatMap((page) => page.items) ?? [], [places.data]);
  const counts = places.data?.pages[0]?.counts;
  const matched = counts?.matched;
  for (const row of rows) seen.current.set(row.id, row);

  const clearSelection = () => {
    hop.leave();
    setChosen([]);
    setWhole(false);
  };

  // Any change of the filter empties the selection.
  const filterKey = JSON.stringify(filter);
  const lastKey = useRef(filterKey);
  useEffect(() => {
    if (lastKey.current === filterKey) return;
    lastKey.current = filterKey;
    clearSelection();
  }, [filterKey]);

  const selectionShown = whole || chosen.length > 0;
  useEffect(() => {
    if (!selectionShown || drawerOpen) return;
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
  }, [selectionShown, drawerOpen, leaveToolbar]);

  const chooseTab = (next: PhoneTab) => {
    setTab(next);
    if (next !== "found") setKind("any");
  };

  const chosenSet = new Set(chosen);
  const allShown = rows.length > 0 && rows.every((row) => chosenSet.has(row.id));
  const someShown = rows.some((row) => chosenSet.has(row.id));
  const headerState: boolean | "indeterminate" = whole || allShown ? true : someShown ? "indeterminate" : false;
  const toggleAll = () => {
    setWhole(false);
    if (whole || allShown) setChosen([]);
    else setChosen((old) => [...old, ...rows.map((r) => r.id).filter((id) => !old.includes(id))]);
  };
  const toggleOne = (id: number) => setChosen((old) => (old.includes(id) ? old.filter((x) => x !== id) : [...old, id]));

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
        clearSelection();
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
    givePack.open({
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
      onDone: () => clearSelection(),
    });
  };

  const exportWorkbook = () => void workbook.run({ whole, filter, chosenIds: chosen, shown: rows, seen: seen.current });

  const tabsShown = phoneTabs.filter(
    (t) => (t.value !== "org_mobile" && t.value !== "searching") || tab === t.value || (counts?.[tabCountKey[t.value]] ?? 0) > 0,
  );
  const filtered = tab !== "all" || lowRating;
  const firstLoad = places.isPending;
  const dimmed = places.isPlaceholderData;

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
          <div className="flex flex-wrap items-center gap-3">
            <SegmentedToggle
              size="medium"
              label="Телефон директора"
              value={tab}
              onChange={chooseTab}
              options={tabsShown.map((t) => ({
                value: t.value,
                label: (
                  <>
                    {tabDots[t.value] && <StatusDot tone={tabDots[t.value] as "success"} size={6} />}
                    {t.label}
                    {countText(counts, tabCountKey[t.value])}
                  </>
                ),
              }))}
            />
            {tab === "found" && (
              <SegmentedToggle
                size="medium"
                label="Вид номера"
                value={kind}
                onChange={setKind}
                options={phoneKinds.map((k) => ({
                  value: k.value,
                  label: (
                    <>
                      {k.label}
                      {k.value !== "any" && countText(counts, kindCountKey[k.value])}
                    </>
                  ),
                }))}
              />
            )}
            <Tooltip content={`Рейтинг на Яндекс Картах ниже ${formatRating(lowRatingThreshold)} — места без оценок не в счёт`}>
              <button
                type="button"
                aria-pressed={lowRating}
                onClick={() => setLowRating((on) => !on)}
                className={cn(
                  "inline-flex h-8 items-center gap-1.5 rounded-lg px-2.5 text-label-xs text-text-sub-600 ring-1 ring-inset ring-stroke-soft-200 outline-none",
                  "focus-visible:shadow-focus-primary aria-pressed:bg-warning-lighter aria-pressed:text-warning-dark aria-pressed:ring-warning-light",
                )}
              >
                <Star aria-hidden="true" className="size-3.5" />
                Рейтинг ниже {formatRating(lowRatingThreshold)}
                {countText(counts, "rating_below")}
              </button>
            </Tooltip>
          </div>
          {notice && (
            <InlineNotice tone={notice.tone} action={{ label: "Понятно", onClick: () => setNotice(null) }}>
              {notice.text}
            </InlineNotice>
          )}
          {places.isError && rows.length === 0 ? (
            <InlineNotice tone="error" action={{ label: "Повторить", onClick: () => void places.refetch(), busy: places.isFetching }}>
              {errorText(places.error, "Места не загрузились")}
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
            <div className="overflow-x-auto">
              <table
                className={cn(
                  "w-full min-w-[900px] table-fixed border-separate border-spacing-0 transition-opacity",
                  dimmed && "opacity-50",
                )}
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
                        onCheckedChange={toggleAll}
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
                        const isChosen = chosenSet.has(place.id) || whole;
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
                                aria-label={isChosen ? `Убрать «${place.title}» из выбора` : `Выбрать «${place.title}»`}
                                checked={isChosen}
                                onKeyDown={isChosen ? hop.enterFrom : undefined}
                                onCheckedChange={() => {
                                  if (whole) {
                                    setWhole(false);
                                    setChosen(rows.map((r) => r.id).filter((id) => id !== place.id));
                                  } else toggleOne(place.id);
                                }}
                              />
                            </td>
                            <td className="border-b border-stroke-soft-200 px-3 py-3 group-hover/row:bg-bg-weak-50">
                              <div className="flex min-w-0 flex-col gap-0.5">
                                <button
                                  type="button"
                                  className="truncate text-left text-label-sm text-text-strong-950 outline-none hover:underline focus-visible:underline"
                                  onClick={(event) => {
                                    event.stopPropagation();
                                    onOpenPlace(place.id);
                                  }}
                                >
                                  {place.title}
                                </button>
                                {place.subtype_label && (
                                  <span className="truncate text-paragraph-xs text-text-sub-600">{place.subtype_label}</span>
                                )}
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
                              <LinksCell
                                place={place}
                                onFailure={(hint) => setNotice({ tone: "error", text: `Не удалось открыть: ${hint}` })}
                              />
                            </td>
                          </tr>
                        );
                      })}
                </tbody>
              </table>
            </div>
          )}
          {rows.length > 0 && (
            <ShowMoreFooter more={places.hasNextPage} loading={places.isFetchingNextPage} onMore={() => void places.fetchNextPage()}>
              <span data-slot="places-shown">
                Показано {formatNumber(rows.length)}
                {typeof matched === "number" && matched > rows.length ? ` из ${formatNumber(matched)}` : ""}
              </span>
            </ShowMoreFooter>
          )}
        </div>
      </Card>
      <PlacesSelectionToolbar
        shown={selectionShown}
        hop={hop}
        besideDrawer={drawerOpen}
        whole={whole}
        chosen={chosen.length}
        matched={matched ?? null}
        allShownChosen={allShown}
        orgMobileTab={tab === "org_mobile"}
        handingOff={handingOff}
        exporting={workbook.running}
        onWhole={() => setWhole(true)}
        onBothub={() => void handOff()}
        onGive={giveToCaller}
        onExport={exportWorkbook}
        onClear={clearSelection}
      />
    </section>
  );
}
