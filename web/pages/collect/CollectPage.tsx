import { useQueryClient } from "@tanstack/react-query";
import { CloudOff, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { connectionKind } from "../../lib/apiError";
import { RobotCard, SpendCard, TargetsCard, usePlacesOverview } from "../../features/places";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import { useClock } from "../../frame/kit/useClock";
import { QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { PageContainer, PageToolbar } from "../../frame/kit/Page";
import { QueryFailure } from "../../frame/kit/QueryFailure";
import { Skeleton } from "../../frame/kit/Skeleton";

const clockMs = 15000;

export function CollectPage() {
  const client = useQueryClient();
  const overview = usePlacesOverview();
  const freshness = useDataFreshness(overview);
  const now = useClock(true, clockMs);
  const [refetching, setRefetching] = useState(false);

  const refetchAll = () => {
    setRefetching(true);
    void client.refetchQueries({ type: "active" }).finally(() => setRefetching(false));
  };

  const data = overview.data;
  if (!data) {
    return (
      <PageContainer>
        <PageToolbar title="Гео сбор" />
        {freshness.missing || overview.isError ? (
          <QueryFailure
            icon={connectionKind(freshness.error ?? overview.error) === "error" ? TriangleAlert : CloudOff}
            error={freshness.error ?? overview.error}
            onRetry={refetchAll}
            busy={refetching}
            fallback="Гео сбор не загрузился"
          />
        ) : (
          <div className="mt-5 grid gap-4 lg:grid-cols-[3fr_2fr]" aria-busy="true">
            <Skeleton className="h-56 rounded-2xl" />
            <Skeleton className="h-56 rounded-2xl" />
            <Skeleton className="h-64 rounded-2xl lg:col-span-2" />
          </div>
        )}
      </PageContainer>
    );
  }

  return (
    <PageContainer>
      <PageToolbar title="Гео сбор" />
      <div className="mt-5 flex flex-col gap-4">
        {freshness.stale && (
          <QueryErrorNotice error={freshness.error} onRetry={() => void overview.refetch()} retrying={overview.isFetching} />
        )}
        <div className="grid gap-4 lg:grid-cols-[3fr_2fr]">
          <RobotCard overview={data} now={now} stale={freshness.stale} staleWhen={freshness.when} />
          <SpendCard overview={data} />
        </div>
        <TargetsCard overview={data} now={now} stale={freshness.stale} />
      </div>
    </PageContainer>
  );
}
