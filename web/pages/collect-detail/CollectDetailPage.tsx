import { CloudOff, Download, MapPinOff, TriangleAlert } from "lucide-react";
import { connectionKind } from "../../lib/apiError";
import { useMemo, useRef, useState } from "react";
import { Link, useSearchParams } from "react-router";
import {
  DistrictsCard,
  districtNameOf,
  PlaceDrawer,
  PlacesCard,
  sumCounts,
  TargetPauseButton,
  targetLabel,
  TargetStats,
  targetStatus,
  useTargetPauseControl,
  usePlacesOverview,
  usePlacesSummary,
  usePlacesTargets,
} from "../../features/places";
import type { PlacesTarget } from "../../lib/records";
import { usePrefersReducedMotion } from "../../frame/kit/usePrefersReducedMotion";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { EmptyState } from "../../frame/kit/EmptyState";
import { QueryFailure, useHeldFailures, useRetry } from "../../frame/kit/QueryFailure";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { Spinner } from "../../frame/kit/Spinner";
import { StatusBadge } from "../../frame/kit/Status";
import { ToastProvider, ToastViewport } from "../../frame/kit/Toast";
import { ExportNotice, usePlacesExport } from "../../features/datasets";
import { useGivePack } from "../../features/givePack";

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
  const [summaryFailure] = useHeldFailures([summary]);
  const control = useTargetPauseControl();
  const exporter = usePlacesExport(target);
  const givePack = useGivePack();
  const reducedMotion = usePrefersReducedMotion();
  const [districtId, setDistrictId] = useState<number | null>(null);
  const [placeId, setPlaceId] = useState<number | null>(null);
  const placesCard = useRef<HTMLElement>(null);

  const places = target.counts.places;
  const sum = useMemo(() => sumCounts(summary.data), [summary.data]);
  const status = targetStatus(target, robotWorking);
  const working = exporter.phase.kind === "working";
  const districtName = useMemo(() => districtNameOf(summary.data, districtId), [districtId, summary.data]);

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
                  busy={working}
                  disabled={!working && places === 0}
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
        stats={<TargetStats target={target} sum={sum} sumLoading={summary.isPending && !summaryFailure} />}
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
          loading={summary.isPending}
          error={summaryFailure}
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
          onGivePack={givePack.open}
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
  // A failure stays drawn while "Повторить" or a background refetch asks again.
  const [targetsFailure, overviewFailure] = useHeldFailures([targets, overview]);
  const { retry, retrying } = useRetry([targets.refetch, overview.refetch]);

  if (id === null) {
    return <EmptyState icon={MapPinOff} title="Сбор не выбран" action={<ToCollections />} />;
  }
  const target = targets.data?.items.find((t) => t.id === id) ?? overview.data?.targets.find((t) => t.id === id);
  if (target) return <TargetView target={target} robotWorking={overview.data?.robot.state === "running"} />;

  const known = Boolean(targets.data || overview.data);
  if (!known && !targetsFailure) {
    return (
      <>
        <PageToolbar back={back} />
        <div className="flex justify-center py-16" aria-busy="true">
          <Spinner label="Загружаю сбор" />
        </div>
      </>
    );
  }
  const error = targetsFailure ?? overviewFailure;
  return (
    <>
      <PageToolbar back={back} />
      {known ? (
        <EmptyState icon={MapPinOff} title="Такого сбора нет" action={<ToCollections />} />
      ) : (
        <QueryFailure
          icon={connectionKind(error) === "error" ? TriangleAlert : CloudOff}
          error={error}
          fallback="Сбор не загрузился"
          ownSentence={false}
          busy={retrying}
          onRetry={retry}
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
