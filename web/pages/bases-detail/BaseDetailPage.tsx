import { useInfiniteQuery } from "@tanstack/react-query";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Database, Play, RotateCw, UserPlus } from "lucide-react";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { Link, useSearchParams } from "react-router";
import { ApiError } from "../../lib/apiError";
import { companiesCount, formatNumber, nameWithDate, percentOf } from "../../lib/format";
import { useLaunchOpener } from "../../lib/launchEvents";
import { failureTitle } from "../../lib/apiError";
import { doneOf, inWorkOf, methodProgressText, methodTotals, totalsSegments } from "../../lib/methodTotals";
import { useDataset, useDatasetMethods } from "../../lib/queries/datasets";
import { refreshMs } from "../../lib/queries/keys";
import { registryQuery } from "../../lib/queries/registry";
import type { Dataset, DatasetMethodRow, EnrichmentState, Organization } from "../../lib/records";
import { regionLabel } from "../../lib/regions";
import { companyTitle } from "../../lib/titles";
import { enrichmentStateLabel, enrichmentStateLabels, resultStateOrder } from "../../lib/vocab";
import { useCompanyDrawer } from "../../frame/company/companyDrawer";
import { ExportMenu } from "../../frame/export/ExportMenu";
import { ExportNotice } from "../../frame/export/ExportNotice";
import { useDatasetExport } from "../../frame/export/useExport";
import { useGivePack } from "../../features/givePack";
import { MethodLabel } from "../../frame/methods/MethodIcon";
import { BadgeRoot } from "../../frame/kit/Badge";
import { ButtonIcon, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardHeader } from "../../frame/kit/Card";
import { ContactPresenceIcons } from "../../frame/kit/ContactPresenceIcons";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { SegmentBar, SegmentLegend } from "../../frame/kit/SegmentBar";
import { SegmentedControlList, SegmentedControlRoot, SegmentedControlTrigger } from "../../frame/kit/SegmentedControl";
import { ShowMoreFooter } from "../../frame/kit/ShowMore";
import { Skeleton } from "../../frame/kit/Skeleton";
import { Spinner } from "../../frame/kit/Spinner";
import { StatusBadge, StatusDot } from "../../frame/kit/Status";
import { cn } from "../../frame/kit/utils";
import { cursorMove, parseDatasetId } from "./detailModel";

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

  if (!data) {
    const missing = dataset.error instanceof ApiError && dataset.error.status === 404;
    return (
      <PageContainer className="flex flex-col gap-4">
        <PageStatsCard header={<PageToolbar back={backToList} />} />
        {dataset.isError ? (
          missing ? (
            <EmptyState variant="card" icon={Database} title="Такой базы нет" action={<BackToListButton />} />
          ) : (
            <EmptyState
              variant="card"
              icon={Database}
              title={failureTitle(dataset.error, "База не загрузилась", { ownSentence: false })}
              action={
                <ButtonRoot
                  size="small"
                  mode="stroke"
                  variant="neutral"
                  onClick={() => void dataset.refetch()}
                  disabled={dataset.isFetching}
                >
                  <ButtonIcon as={RotateCw} />
                  Повторить
                </ButtonRoot>
              }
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
  const rows = methods.data ?? [];
  const working = rows.some((row) => inWorkOf(row) > 0);

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            back={backToList}
            title={data.name}
            action={
              <div className="flex items-center gap-2">
                <ExportMenu phase={exporter.phase} disabled={!ready} onPick={exporter.start} />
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
      <ExportNotice phase={exporter.phase} onRetry={exporter.start} />
      {data.state === "failed" && <InlineNotice tone="error">Базу собрать не удалось</InlineNotice>}
      <div className="grid gap-4 lg:grid-cols-3">
        <DatasetSummaryCard dataset={data} rows={rows} loading={methods.isPending} className="lg:col-span-2" />
        <DatasetMethodsCard rows={rows} loading={methods.isPending} />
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

function DatasetSummaryCard({
  dataset,
  rows,
  loading,
  className,
}: {
  dataset: Dataset;
  rows: DatasetMethodRow[];
  loading: boolean;
  className?: string;
}) {
  const totals = methodTotals(rows);
  const segments = totalsSegments(totals).filter((s) => s.value > 0);
  return (
    <Card className={cn("flex flex-col gap-4", className)}>
      <div className="flex flex-wrap items-center gap-3">
        <span className="text-title-h5 text-text-strong-950">{companiesCount(dataset.member_count ?? 0)}</span>
        {dataset.state === "building" ? (
          <StatusBadge tone="information" label="Собирается" live />
        ) : totals.inWork > 0 ? (
          <StatusBadge tone="information" label={`В работе · ${formatNumber(totals.inWork)}`} live />
        ) : totals.jobs > 0 ? (
          <BadgeRoot variant="light" color="green" size="medium">
            {percentOf(totals.found, totals.jobs)}% нашли
          </BadgeRoot>
        ) : null}
      </div>
      {loading ? (
        <Skeleton className="h-8 w-full" />
      ) : totals.jobs > 0 ? (
        <div className="flex flex-col gap-3">
          <SegmentBar segments={totalsSegments(totals)} total={totals.jobs} tooltip />
          <SegmentLegend segments={segments} />
        </div>
      ) : (
        <p className="text-paragraph-sm text-text-sub-600">Ещё не запускали</p>
      )}
    </Card>
  );
}

function DatasetMethodsCard({ rows, loading }: { rows: DatasetMethodRow[]; loading: boolean }) {
  const shown = methodTotals(rows).methods;
  return (
    <Card className="flex flex-col gap-3">
      <CardHeader className="h-auto">
        <h2 className="text-label-md text-text-strong-950">Методы</h2>
      </CardHeader>
      {loading ? (
        <Skeleton className="h-10 w-full" />
      ) : shown.length === 0 ? (
        <p className="text-paragraph-sm text-text-sub-600">Ещё не запускали</p>
      ) : (
        <ul className="flex flex-col gap-3">
          {shown.map(({ row, totals }, index) => {
            const inWork = inWorkOf(row);
            return (
              <li key={`${row.method_code}-${index}`} data-method={row.method_code} className="flex flex-col gap-1.5">
                <div className="flex items-center gap-2 text-label-sm">
                  <MethodLabel code={row.method_code} />
                  {inWork > 0 && <StatusDot tone="information" live />}
                  <span className="ml-auto tabular-nums text-text-sub-600">{methodProgressText(row)}</span>
                </div>
                <SegmentBar height={4} segments={totalsSegments(totals).filter((s) => s.key !== "in_work")} total={doneOf(row) + inWork} />
              </li>
            );
          })}
        </ul>
      )}
    </Card>
  );
}

type StateFilter = EnrichmentState | "all";

const rowHeight = 48;
const rowGap = 4;

function DatasetCompaniesCard({ dataset, working }: { dataset: Dataset; working: boolean }) {
  const [filter, setFilter] = useState<StateFilter>("all");
  const query = useMemo(() => ({ dataset_id: dataset.id, enrichment_state: filter === "all" ? null : [filter] }), [dataset.id, filter]);
  const companies = useInfiniteQuery({
    ...registryQuery(query),
    refetchInterval: working ? refreshMs.datasetCompaniesWorking : false,
    refetchIntervalInBackground: false,
  });
  const list = useMemo(() => companies.data?.pages.flatMap((p) => p.items) ?? [], [companies.data]);
  const drawer = useCompanyDrawer();
  const open = useCallback(
    (company: Organization | undefined) => {
      if (company) drawer.open(company.id);
    },
    [drawer],
  );

  const total = dataset.member_count;
  const shownText = `Показано ${formatNumber(list.length)}` + (filter === "all" && total !== null ? ` из ${formatNumber(total)}` : "");

  return (
    <Card className="flex flex-col gap-3">
      <CardHeader className="h-auto flex-wrap gap-3">
        <h2 className="text-label-md text-text-strong-950">Компании</h2>
      </CardHeader>
      <SegmentedControlRoot value={filter} onValueChange={(value) => setFilter(value as StateFilter)}>
        <SegmentedControlList aria-label="Результат">
          <SegmentedControlTrigger value="all">Все</SegmentedControlTrigger>
          {resultStateOrder.map((state) => (
            <SegmentedControlTrigger key={state} value={state}>
              <StatusDot tone={enrichmentStateLabels[state].tone} size={6} />
              {enrichmentStateLabels[state].label}
            </SegmentedControlTrigger>
          ))}
        </SegmentedControlList>
      </SegmentedControlRoot>
      {companies.isPending ? (
        <div aria-busy="true" className="flex flex-col gap-1">
          {Array.from({ length: 8 }, (_, i) => (
            <Skeleton key={i} delay={i * 50} className="h-12 w-full" />
          ))}
        </div>
      ) : companies.isError && list.length === 0 ? (
        <EmptyState
          variant="ghost"
          size="sm"
          title={failureTitle(companies.error, "Состав базы не загрузился", { ownSentence: false })}
          action={
            <ButtonRoot size="small" mode="stroke" variant="neutral" onClick={() => void companies.refetch()}>
              <ButtonIcon as={RotateCw} />
              Повторить
            </ButtonRoot>
          }
        />
      ) : list.length === 0 ? (
        <EmptyState variant="ghost" size="sm" title={filter === "all" ? "В базе пусто" : "Таких компаний нет"} />
      ) : (
        // Each filter gets a grid of its own: its scroll offset and cursor start afresh.
        <CompaniesGrid key={filter} list={list} onOpen={open} />
      )}
      {list.length > 0 && (
        <ShowMoreFooter more={companies.hasNextPage} loading={companies.isFetchingNextPage} onMore={() => void companies.fetchNextPage()}>
          <span>{shownText}</span>
        </ShowMoreFooter>
      )}
    </Card>
  );
}

function CompaniesGrid({ list, onOpen }: { list: readonly Organization[]; onOpen: (company: Organization | undefined) => void }) {
  const [cursor, setCursor] = useState(-1);
  const [focused, setFocused] = useState(false);
  const scroller = useRef<HTMLDivElement>(null);
  const virtual = useVirtualizer({
    count: list.length,
    getScrollElement: () => scroller.current,
    estimateSize: () => rowHeight + rowGap,
    overscan: 8,
  });

  // Rows are drawn afresh only when they scroll in, so clicks go through one
  // stable handler that looks the row up.
  const latest = useRef({ list, onOpen });
  latest.current = { list, onOpen };
  const openRow = useCallback((index: number) => {
    setCursor(index);
    latest.current.onOpen(latest.current.list[index]);
  }, []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const move = cursorMove(event, cursor, list.length);
    if (!move) return;
    event.preventDefault();
    if (move.kind === "open") {
      onOpen(list[move.at]);
      return;
    }
    setCursor(move.to);
    virtual.scrollToIndex(move.to, { align: "auto" });
  };

  return (
    <div
      role="grid"
      aria-label="Компании базы"
      aria-rowcount={list.length + 1}
      tabIndex={0}
      onKeyDown={onKeyDown}
      onFocus={(event) => {
        setFocused(true);
        const at = Math.max(cursor, 0);
        setCursor(at);
        // Reached by keyboard, the framed row shows; a mouse press keeps the list where it is.
        if (event.target === event.currentTarget && event.currentTarget.matches(":focus-visible")) {
          virtual.scrollToIndex(at, { align: "auto" });
        }
      }}
      onBlur={() => setFocused(false)}
      className="rounded-xl outline-none focus-visible:shadow-focus-primary"
    >
      <div
        role="row"
        aria-rowindex={1}
        className="grid grid-cols-[1fr_196px_112px_88px_156px] gap-3 rounded-lg bg-bg-weak-50 px-3 py-2 text-paragraph-sm text-text-sub-600"
      >
        <span role="columnheader">Компания</span>
        <span role="columnheader">Регион</span>
        <span role="columnheader" className="text-right">
          Сотрудники
        </span>
        <span role="columnheader">Контакты</span>
        <span role="columnheader">Статус</span>
      </div>
      <div ref={scroller} data-slot="companies-scroller" className="mt-2 max-h-[560px] overflow-y-auto">
        <div style={{ height: virtual.getTotalSize(), position: "relative" }}>
          {virtual.getVirtualItems().map((item) => {
            const company = list[item.index]!;
            return (
              <CompanyRow
                key={company.id}
                company={company}
                index={item.index}
                top={item.start}
                current={focused && item.index === cursor}
                onOpen={openRow}
              />
            );
          })}
        </div>
      </div>
    </div>
  );
}

const CompanyRow = memo(function CompanyRow({
  company,
  index,
  top,
  current,
  onOpen,
}: {
  company: Organization;
  index: number;
  top: number;
  current: boolean;
  onOpen: (index: number) => void;
}) {
  const state = enrichmentStateLabel(company.enrichment_state, enrichmentStateLabels.not_searched);
  return (
    <div
      role="row"
      aria-rowindex={index + 2}
      aria-selected={current || undefined}
      data-current={current || undefined}
      onClick={() => onOpen(index)}
      style={{ position: "absolute", top: 0, left: 0, right: 0, height: rowHeight, transform: `translateY(${top}px)` }}
      className={cn(
        "grid cursor-pointer grid-cols-[1fr_196px_112px_88px_156px] items-center gap-3 rounded-lg px-3 text-paragraph-sm",
        "bg-bg-weak-50/40 transition-colors hover:bg-bg-weak-50",
        state.row,
        current && "ring-2 ring-primary-base ring-inset",
      )}
    >
      <span role="gridcell" className="flex min-w-0 flex-col">
        <span className="truncate text-label-sm text-text-strong-950">{companyTitle(company)}</span>
        <span className="truncate text-paragraph-xs text-text-soft-400">{company.inn ? `ИНН ${company.inn}` : "—"}</span>
      </span>
      <span role="gridcell" className="truncate text-text-sub-600">
        {regionLabel(company.region)}
      </span>
      <span role="gridcell" className="text-right tabular-nums text-text-sub-600">
        {formatNumber(company.latest_staff?.employee_count)}
      </span>
      <span role="gridcell">
        <ContactPresenceIcons
          mobile={company.contacts_coverage?.mobile ?? false}
          email={company.contacts_coverage?.email ?? false}
          telegram={company.contacts_coverage?.telegram ?? false}
        />
      </span>
      <span role="gridcell">
        <StatusBadge status={state} live={company.enrichment_state === "pending"} />
      </span>
    </div>
  );
});
