import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useState, useSyncExternalStore, type CSSProperties } from "react";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { useScrollRoot } from "../../frame/commandCenter/ScrollRootContext";
import { QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { PageContainer } from "../../frame/kit/Page";
import { useHeldFailures, useRetry } from "../../frame/kit/QueryFailure";
import { useMethods, useOverview, useTelegram } from "../../lib/queries/runState";
import { BasesCard } from "./BasesCard";
import { BotHubCard } from "./BotHubCard";
import { CoverageCard } from "./CoverageCard";
import { DukhlessCard } from "./DukhlessCard";
import { FoundContactsChart } from "./FoundContactsChart";
import { PipelineBoard } from "./PipelineBoard";
import { ResultsCard } from "./ResultsCard";
import { PageNoticeShown } from "./pageNotice";
import { rowHeights } from "./overviewRules";

// The height of an element, followed as it changes; null until measured.
function useHeight(element: HTMLElement | null): number | null {
  const subscribe = useCallback(
    (changed: () => void) => {
      // Engines without the observer (the test DOM) measure again only as the page draws.
      if (!element || typeof ResizeObserver === "undefined") return () => {};
      const observer = new ResizeObserver(changed);
      observer.observe(element);
      return () => observer.disconnect();
    },
    [element],
  );
  const measure = () => element?.clientHeight ?? null;
  return useSyncExternalStore(subscribe, measure, measure);
}

export function OverviewPage() {
  const client = useQueryClient();
  const overview = useOverview();
  const telegram = useTelegram();
  const methods = useMethods();
  const freshness = useDataFreshness(overview);
  const failures = useHeldFailures([overview, telegram, methods]);
  // Every active query, and busy until all of them have settled.
  const { retry, retrying } = useRetry([() => client.refetchQueries({ type: "active" })]);
  const [noticeElement, setNoticeElement] = useState<HTMLDivElement | null>(null);
  const scrollHeight = useHeight(useScrollRoot());
  const noticeHeight = useHeight(noticeElement);

  const error = failures.find((failure) => failure !== null) ?? freshness.error;
  const rows = rowHeights(scrollHeight, error ? (noticeHeight ?? 0) : null);
  const style = { "--row1": `${rows.first}px`, "--row2": `${rows.other}px` } as CSSProperties;

  return (
    <PageContainer wide>
      <h1 className="sr-only">Обзор</h1>
      {error ? (
        <div ref={setNoticeElement} className="mb-5">
          <QueryErrorNotice error={error} onRetry={retry} retrying={retrying} />
        </div>
      ) : null}
      <PageNoticeShown.Provider value={Boolean(error)}>
        <div
          data-slot="overview-grid"
          style={style}
          className="grid auto-rows-[minmax(274px,auto)] grid-cols-1 gap-5 md:grid-cols-2 md:[grid-template-rows:372px] xl:grid-cols-3 xl:[grid-template-rows:var(--row1)_var(--row2)_var(--row2)] 2xl:grid-cols-4"
        >
          <DukhlessCard className="xl:col-start-1 xl:row-start-1" />
          <FoundContactsChart className="xl:col-start-2 xl:row-start-1" />
          <div className="contents xl:col-start-3 xl:row-start-1 xl:flex xl:min-h-0 xl:flex-col xl:gap-5">
            <CoverageCard className="xl:flex-1" />
            <ResultsCard className="xl:flex-1" />
          </div>
          <BotHubCard className="order-1 xl:col-start-3 xl:row-start-2 2xl:order-none 2xl:col-start-4 2xl:row-start-1" />
          <PipelineBoard className="min-h-[420px] md:col-span-2 xl:col-start-1 xl:row-span-2 xl:row-start-2 xl:min-h-0 2xl:col-span-3" />
          <BasesCard className="order-2 xl:col-start-3 xl:row-start-3 2xl:order-none 2xl:col-start-4 2xl:row-span-2 2xl:row-start-2" />
        </div>
      </PageNoticeShown.Provider>
    </PageContainer>
  );
}
