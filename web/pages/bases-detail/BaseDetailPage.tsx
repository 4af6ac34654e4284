import { Database, Play, UserPlus } from "lucide-react";
import { useRef } from "react";
import { Link, useSearchParams } from "react-router";
import { ApiError } from "../../lib/apiError";
import { nameWithDate } from "../../lib/format";
import type { ExportFormat } from "../../lib/records";
import { useLaunchOpener } from "../../lib/launchEvents";
import { inWorkOf } from "../../lib/methodTotals";
import {
  DatasetCompaniesCard,
  DatasetMethodsCard,
  DatasetSummaryCard,
  ExportMenu,
  ExportNotice,
  parseDatasetId,
  useDataset,
  useDatasetExport,
  useDatasetMethods,
} from "../../features/datasets";
import { useGivePack } from "../../features/givePack";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { QueryFailure, useHeldFailures } from "../../frame/kit/QueryFailure";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";

const backToList = { to: "/bases", label: "Базы" };

function BackToListButton() {
  return (
    <ButtonRoot asChild size="small" mode="stroke" variant="neutral">
      <Link to="/bases">К списку баз</Link>
    </ButtonRoot>
  );
}

export function BaseDetailPage() {
  const [params] = useSearchParams();
  const id = parseDatasetId(params.get("id"));
  if (id === null) {
    return (
      <PageContainer className="flex flex-col gap-4">
        <PageStatsCard header={<PageToolbar back={backToList} />} />
        <EmptyState variant="card" icon={Database} title="База не выбрана" action={<BackToListButton />} />
      </PageContainer>
    );
  }
  return <DatasetView key={id} id={id} />;
}

function DatasetView({ id }: { id: number }) {
  const dataset = useDataset(id);
  const methods = useDatasetMethods(id);
  const data = dataset.data;
  const exporter = useDatasetExport(id, data?.name);
  const givePack = useGivePack();
  const openLaunch = useLaunchOpener();
  // A failure stays drawn while the query asks again.
  const [datasetFailure, methodsFailure] = useHeldFailures([dataset, methods]);
  const exportButton = useRef<HTMLButtonElement>(null);

  if (!data) {
    const missing = datasetFailure instanceof ApiError && datasetFailure.status === 404;
    return (
      <PageContainer className="flex flex-col gap-4">
        <PageStatsCard header={<PageToolbar back={backToList} />} />
        {datasetFailure ? (
          missing ? (
            <EmptyState variant="card" icon={Database} title="Такой базы нет" action={<BackToListButton />} />
          ) : (
            <QueryFailure
              variant="card"
              icon={Database}
              error={datasetFailure}
              fallback="База не загрузилась"
              ownSentence={false}
              onRetry={() => void dataset.refetch()}
              busy={dataset.isFetching}
            />
          )
        ) : (
          <Skeleton className="h-40 w-full rounded-2xl" />
        )}
      </PageContainer>
    );
  }

  const ready = data.state === "ready";
  const count = data.member_count ?? 0;
  const methodsLoad = {
    rows: methods.data,
    failure: methodsFailure,
    retry: () => void methods.refetch(),
    retrying: methods.isFetching,
  };
  const working = (methods.data ?? []).some((row) => inWorkOf(row) > 0);
  // The notice's retry gives way to the busy export button: focus goes there.
  const retryExport = (format?: ExportFormat) => {
    exporter.start(format);
    exportButton.current?.focus();
  };

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            back={backToList}
            title={data.name}
            action={
              <div className="flex items-center gap-2">
                <ExportMenu ref={exportButton} phase={exporter.phase} disabled={!ready} onPick={exporter.start} />
                <ButtonRoot
                  size="small"
                  mode="stroke"
                  variant="neutral"
                  disabled={!ready}
                  onClick={() =>
                    givePack.open({
                      source: { kind: "dataset", dataset_id: id },
                      count,
                      suggestedName: nameWithDate(data.name) ?? undefined,
                    })
                  }
                >
                  <ButtonIcon as={UserPlus} />
                  Сотруднику…
                </ButtonRoot>
                <ButtonRoot size="small" disabled={!ready} onClick={() => openLaunch({ datasetId: id, count, suggestedName: data.name })}>
                  <ButtonIcon as={Play} />
                  Запустить ещё раз
                </ButtonRoot>
              </div>
            }
          />
        }
      />
      <ExportNotice phase={exporter.phase} onRetry={retryExport} />
      {data.state === "failed" && <InlineNotice tone="error">Базу собрать не удалось</InlineNotice>}
      <div className="grid gap-4 lg:grid-cols-3">
        <DatasetSummaryCard dataset={data} methods={methodsLoad} className="lg:col-span-2" />
        <DatasetMethodsCard methods={methodsLoad} />
      </div>
      {data.state === "building" ? (
        <Card>
          <div role="status" className="flex items-center justify-center gap-2 py-12 text-paragraph-sm text-text-sub-600">
            <Spinner />
            База собирается
          </div>
        </Card>
      ) : (
        <DatasetCompaniesCard dataset={data} working={working} />
      )}
    </PageContainer>
  );
}
