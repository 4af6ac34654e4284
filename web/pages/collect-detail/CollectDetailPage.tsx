import { CloudOff, Download, MapPinOff, TriangleAlert } from "lucide-react";
import { connectionKind, failureTitle } from "../../lib/apiError";
import { useMemo, useRef, useState } from "react";
import { Link, useSearchParams } from "react-router";
import { percentOf, formatNumber } from "../../lib/format";
import { districtLabel, formatRating, sumCounts, targetLabel, targetStatus } from "../../lib/placesModel";
import { usePlacesOverview, usePlacesSummary, usePlacesTargets } from "../../lib/queries/places";
import type { PlacesTarget } from "../../lib/records";
import { usePrefersReducedMotion } from "../../frame/cards/usePrefersReducedMotion";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { Spinner } from "../../frame/kit/Spinner";
import { StatCells, type StatCell } from "../../frame/kit/StatCells";
import { StatusBadge } from "../../frame/kit/Status";
import { ToastProvider, ToastViewport } from "../../frame/kit/Toast";
import { ExportNotice, usePlacesExport } from "../../features/datasets";
import { PlaceDrawer } from "../../frame/places/PlaceDrawer";
import { TargetPauseButton, useTargetPauseControl } from "../../frame/places/TargetPauseControl";
import { DistrictsCard } from "./DistrictsCard";
import { PlacesCard } from "./PlacesCard";

const back = { to: "/collect", label: "Гео сбор" };

// A whole number above 0, else null.
export function targetIdOf(text: string | null): number | null {
  if (text === null || !/^\d+$/.test(text)) return null;
  const id = Number(text);
  return Number.isSafeInteger(id) && id > 0 ? id : null;
}

function ToCollections() {
  return (
    <ButtonRoot asChild variant="neutral" mode="stroke" size="small">
      <Link to="/collect">К сборам</Link>
    </ButtonRoot>
  );
}

function TargetView({ target, robotWorking }: { target: PlacesTarget; robotWorking: boolean }) {
  const summary = usePlacesSummary(target.id);
  const control = useTargetPauseControl();
  const exporter = usePlacesExport(target);
  const reducedMotion = usePrefersReducedMotion();
  const [districtId, setDistrictId] = useState<number | null>(null);
  const [placeId, setPlaceId] = useState<number | null>(null);
  const placesCard = useRef<HTMLElement>(null);

  const counts = target.counts;
  const places = counts?.places ?? 0;
  const sum = useMemo(() => sumCounts(summary.data), [summary.data]);
  const status = targetStatus(target, robotWorking);
  const working = exporter.phase.kind === "working";
  const meter = (value: number, tone: "information" | "warning" | "success" | "faded", tooltip?: string) => [
    { tone, value: places > 0 ? value / places : 0, tooltip },
  ];
  const anyMobile = typeof counts?.any_mobile === "number" ? counts.any_mobile : null;
  const cells: StatCell[] = [
    { key: "places", label: "Найдено", value: formatNumber(places) },
    {
      key: "site",
      label: "С сайтом",
      value: formatNumber(counts?.with_site ?? 0),
      sub: `${percentOf(counts?.with_site ?? 0, places)}%`,
      meter: meter(counts?.with_site ?? 0, "information"),
    },
    {
      key: "director",
      label: "Директор найден",
      value: formatNumber(counts?.director_found ?? 0),
      sub: `${percentOf(counts?.director_found ?? 0, places)}%`,
      meter: meter(counts?.director_found ?? 0, "warning"),
    },
    {
      key: "phone",
      label: "С телефоном",
      value: formatNumber(counts?.director_phone ?? 0),
      sub: `${percentOf(counts?.director_phone ?? 0, places)}%`,
      meter: meter(counts?.director_phone ?? 0, "success"),
    },
    {
      key: "mobile",
      label: "С мобильным",
      value: anyMobile === null ? "—" : formatNumber(anyMobile),
      sub: anyMobile === null ? undefined : `${percentOf(anyMobile, places)}%`,
      meter: meter(anyMobile ?? 0, "faded", "Мобильный директора или самой организации"),
    },
    { key: "rating", label: "Средний рейтинг", value: formatRating(sum.avg_rating), loading: summary.isPending },
  ];

  const districtName = useMemo(() => {
    if (districtId === null || !summary.data) return null;
    for (const okrug of summary.data.okrugs) {
      const found = okrug.districts.find((d) => d.id === districtId);
      if (found) return districtLabel(found.name);
    }
    return null;
  }, [districtId, summary.data]);

  const chooseDistrict = (id: number | null) => {
    setDistrictId(id);
    if (id !== null) placesCard.current?.scrollIntoView({ behavior: reducedMotion ? "instant" : "smooth", block: "start" });
  };

  return (
    <>
      <PageStatsCard
        header={
          <PageToolbar
            back={back}
            title={
              <span className="flex items-center gap-2">
                {targetLabel(target)}
                {status && <StatusBadge tone={status.tone} label={status.label} live={status.live} />}
              </span>
            }
            action={
              <div className="flex items-center gap-2">
                <ButtonRoot
                  variant="neutral"
                  mode="stroke"
                  size="small"
                  disabled={working || places === 0}
                  onClick={() => exporter.start("xlsx")}
                >
                  {working ? (
                    <>
                      <Spinner />
                      Готовлю файл…
                    </>
                  ) : (
                    <>
                      <ButtonIcon as={Download} />
                      Выгрузить в Excel
                    </>
                  )}
                </ButtonRoot>
                <TargetPauseButton target={target} control={control} size="small" />
              </div>
            }
          />
        }
        stats={<StatCells cells={cells} />}
      />
      <div className="mt-4 flex flex-col gap-4">
        <ExportNotice phase={exporter.phase} onRetry={(format) => exporter.start(format)} />
        {control.error && (
          <InlineNotice tone="error" action={{ label: "Понятно", onClick: control.clearError }}>
            {control.error}
          </InlineNotice>
        )}
        <DistrictsCard
          summary={summary.data}
          loading={summary.isPending && !summary.isError}
          error={summary.error}
          retrying={summary.isFetching}
          onRetry={() => void summary.refetch()}
          districtId={districtId}
          onChoose={chooseDistrict}
        />
        <PlacesCard
          target={target}
          districtId={districtId}
          districtName={districtName}
          hasDistricts={(summary.data?.okrugs.length ?? 0) > 0}
          onOpenPlace={setPlaceId}
          drawerOpen={placeId !== null}
          cardRef={placesCard}
        />
      </div>
      {control.dialog}
      <PlaceDrawer placeId={placeId} onClose={() => setPlaceId(null)} />
    </>
  );
}

function DetailBody() {
  const [params] = useSearchParams();
  const id = targetIdOf(params.get("id"));
  const targets = usePlacesTargets();
  const overview = usePlacesOverview();

  if (id === null) {
    return <EmptyState icon={MapPinOff} title="Сбор не выбран" action={<ToCollections />} />;
  }
  const target = targets.data?.items.find((t) => t.id === id) ?? overview.data?.targets.find((t) => t.id === id);
  if (target) return <TargetView target={target} robotWorking={overview.data?.robot.state === "running"} />;

  const loaded = Boolean(targets.data || overview.data);
  if (!loaded && !targets.isError) {
    return (
      <>
        <PageToolbar back={back} />
        <div className="flex justify-center py-16" aria-busy="true">
          <Spinner label="Загружаю сбор" />
        </div>
      </>
    );
  }
  const error = targets.error ?? overview.error;
  return (
    <>
      <PageToolbar back={back} />
      {loaded ? (
        <EmptyState icon={MapPinOff} title="Такого сбора нет" action={<ToCollections />} />
      ) : (
        <EmptyState
          icon={connectionKind(error) === "error" ? TriangleAlert : CloudOff}
          title={failureTitle(error, "Сбор не загрузился", { ownSentence: false })}
          action={
            <ButtonRoot
              variant="neutral"
              mode="stroke"
              size="small"
              disabled={targets.isFetching}
              onClick={() => {
                void targets.refetch();
                void overview.refetch();
              }}
            >
              Повторить
            </ButtonRoot>
          }
        />
      )}
    </>
  );
}

export function CollectDetailPage() {
  return (
    <ToastProvider>
      <PageContainer>
        <DetailBody />
      </PageContainer>
      <ToastViewport placement="bottom-right" />
    </ToastProvider>
  );
}
