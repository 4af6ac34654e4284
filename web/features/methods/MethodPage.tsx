import type { MethodCode } from "../../lib/records";
import { useOpenBot } from "../../lib/openBot";
import { QueryErrorNotice } from "../../frame/kit/InlineNotice";
import { PageContainer } from "../../frame/kit/Page";
import { QueryFailure } from "../../frame/kit/QueryFailure";
import { BotLimitsCard } from "./BotLimitsCard";
import { CreditsCard } from "./CreditsCard";
import { LaunchesCard } from "./LaunchesCard";
import { MethodJournal } from "./MethodJournal";
import { MethodResultsCard } from "./MethodResultsCard";
import { PlayerCard } from "./PlayerCard";
import { ProblemBanner } from "./ProblemBanner";
import { useBotHubModel } from "./botHubModel";
import { useDukhlessModel } from "./dukhlessModel";
import type { MethodModel } from "./methodModel";

function MethodLayout({ model }: { model: MethodModel }) {
  const bot = useOpenBot();
  if (model.fatalError) {
    return (
      <PageContainer wide>
        <h1 className="sr-only">{model.title}</h1>
        <QueryFailure size="lg" error={model.fatalError} onRetry={model.retry} busy={model.retrying} fallback="Сервер ответил ошибкой" />
      </PageContainer>
    );
  }
  const stale = Boolean(model.staleError);
  const lower = !(
    model.empty &&
    model.campaignsFailure === null &&
    model.pipelineFailure === null &&
    !model.loading &&
    !model.campaignsLoading &&
    model.campaigns.length === 0 &&
    model.feed.length === 0 &&
    model.results.length === 0
  );
  return (
    <PageContainer wide className="flex flex-col gap-5">
      <h1 className="sr-only">{model.title}</h1>
      {stale && <QueryErrorNotice error={model.staleError} onRetry={model.retry} retrying={model.retrying} />}
      <div className="grid gap-5 xl:grid-cols-3 2xl:grid-cols-4">
        <PlayerCard model={model} className="xl:col-span-2 2xl:col-span-3" />
        {model.method === "telegram" ? (
          <BotLimitsCard live={model.live} stale={stale} now={model.now} />
        ) : (
          <CreditsCard status={model.status} queue={model.queue} />
        )}
      </div>
      <ProblemBanner model={model} bot={bot} />
      {lower && (
        <div className="grid gap-5 xl:min-h-[420px] xl:grid-cols-2">
          <div className="flex min-w-0 flex-col gap-5">
            <LaunchesCard
              method={model.method}
              launches={model.campaigns}
              loading={model.campaignsLoading}
              failure={model.campaignsFailure}
              launchById={model.launchById}
              datasetNames={model.datasetNames}
              canRun={model.canRun}
              canStart={model.canStart}
              hold={model.hold}
            />
            <MethodResultsCard results={model.results} loading={model.resultsLoading} failure={model.pipelineFailure} />
          </div>
          <MethodJournal
            feed={model.feed}
            loading={model.feedLoading}
            failure={model.pipelineFailure}
            className="max-h-[560px] xl:max-h-none"
          />
        </div>
      )}
    </PageContainer>
  );
}

function DukhlessPage() {
  return <MethodLayout model={useDukhlessModel()} />;
}

function BotHubPage() {
  return <MethodLayout model={useBotHubModel()} />;
}

// One page for either lookup method.
export function MethodPage({ method }: { method: MethodCode }) {
  return method === "telegram" ? <DukhlessPage /> : <BotHubPage />;
}
