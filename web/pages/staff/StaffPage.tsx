import { Users } from "lucide-react";
import { useState } from "react";
import { useDataFreshness } from "../../frame/kit/useDataFreshness";
import {
  AddCallerDialog,
  AdminsDialog,
  AlertsCard,
  AlertsFailure,
  ArchiveCard,
  BotCard,
  botStatus,
  type CallerPrefill,
  CallersCard,
  CardBoundary,
  FailsAlone,
  PhoneSearch,
  PoolCard,
  statCells,
  statRows,
  useStaffAlerts,
  useStaffCallers,
  useStaffPacks,
} from "../../features/staff";
import { queryKeys } from "../../lib/queries/keys";
import { useStaffOverview } from "../../lib/queries/staffOverview";
import { useGivePack } from "../../features/givePack";
import { busyLabel, ButtonRoot } from "../../frame/kit/Button";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { useKnownFailure } from "../../frame/kit/QueryFailure";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { StatCells } from "../../frame/kit/StatCells";
import { ToastHost } from "../../frame/kit/ToastHost";
import { useNow } from "../../frame/kit/useNow";
import { ApiError, failureTitle } from "../../lib/apiError";

export function StaffPage() {
  return (
    <ToastHost placement="bottom-center">
      <StaffConsole />
    </ToastHost>
  );
}

function StaffConsole() {
  const now = useNow(30000);
  const overview = useStaffOverview();
  const callers = useStaffCallers();
  const alerts = useStaffAlerts({ state: "open" });
  const pool = useStaffPacks({ pool: true });
  const give = useGivePack();
  const [adding, setAdding] = useState<CallerPrefill | "empty" | null>(null);
  const [adminsOpen, setAdminsOpen] = useState(false);
  const freshness = useDataFreshness([overview, callers]);
  const failure = useKnownFailure(overview, queryKeys.staffOverview());

  if (failure !== null && !overview.data) {
    const missingFeature = failure instanceof ApiError && failure.status === 404;
    return (
      <PageContainer>
        <EmptyState
          size="lg"
          icon={Users}
          title={missingFeature ? "Раздел «Сотрудники» ещё не включён на сервере" : failureTitle(failure, "Раздел не загрузился")}
          description={missingFeature ? "Когда сервер обновят, здесь появятся сотрудники, бот и базы." : undefined}
          action={
            <ButtonRoot variant="neutral" mode="stroke" size="small" busy={overview.isFetching} onClick={() => void overview.refetch()}>
              {overview.isFetching ? busyLabel : "Повторить"}
            </ButtonRoot>
          }
        />
      </PageContainer>
    );
  }

  const data = overview.data;
  const empty = callers.data !== undefined && callers.data.items.length === 0 && data?.totals.leads_in_pool === 0 && data.open_alerts === 0;
  const bot = data ? botStatus(data.bot, now) : null;
  const botName = data?.bot.username ?? null;

  return (
    <PageContainer className="flex flex-col gap-4">
      <PageStatsCard
        header={
          <PageToolbar
            title="Сотрудники"
            search={<PhoneSearch callers={callers.data?.items} now={now} />}
            action={
              <div className="flex items-center gap-2">
                <ButtonRoot variant="neutral" mode="stroke" size="xsmall" onClick={() => give.open({})}>
                  Выдать базу
                </ButtonRoot>
                <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={() => setAdding("empty")}>
                  Добавить сотрудника
                </ButtonRoot>
              </div>
            }
          />
        }
        stats={
          empty ? null : (
            <div className="@container">
              <StatCells cells={statCells(data)} className={statRows} />
            </div>
          )
        }
      />
      {freshness.stale && (
        <InlineNotice
          tone="warning"
          action={{
            label: "Повторить",
            busy: overview.isFetching || callers.isFetching,
            onClick: () => {
              void overview.refetch();
              void callers.refetch();
            },
          }}
        >
          {freshness.text}
        </InlineNotice>
      )}
      {data && bot && data.bot.state !== "online" && (
        <InlineNotice tone={bot.tone === "error" ? "error" : "warning"}>
          {`${botName ? `Бот @${botName}` : "Бот"}: ${bot.label.toLowerCase()}. ${bot.hint ?? ""}`.trim()}
        </InlineNotice>
      )}
      <CardBoundary
        resetKey={alerts.dataUpdatedAt}
        onRetry={() => void alerts.refetch()}
        fallback={(error, retry) => <AlertsFailure error={error} busy={alerts.isFetching} retry={retry} />}
      >
        <AlertsCard alerts={alerts} overview={data} callers={callers.data?.items} now={now} />
      </CardBoundary>
      <div className="grid grid-cols-1 gap-4 xl:grid-cols-3">
        <div className="xl:col-span-2">
          <FailsAlone query={callers} slot="callers-card" title="Сотрудники" failed="Сотрудники не загрузились">
            <CallersCard callers={callers} now={now} onAdd={() => setAdding("empty")} />
          </FailsAlone>
        </div>
        <div className="flex flex-col gap-4">
          <FailsAlone query={overview} slot="bot-card" title="Бот" failed="Бот не загрузился">
            <BotCard overview={data} now={now} onConfigure={() => setAdminsOpen(true)} onAdd={(prefill) => setAdding(prefill)} />
          </FailsAlone>
          <FailsAlone query={pool} slot="pool-card" title="Общий пул" failed="Пул не загрузился">
            <PoolCard packs={pool} />
          </FailsAlone>
          <FailsAlone query={overview} slot="archive-card" title="Архив" failed="Архив не загрузился">
            <ArchiveCard due={data?.totals.archive_due} />
          </FailsAlone>
        </div>
      </div>
      <AddCallerDialog
        open={adding !== null}
        onOpenChange={(open) => (!open ? setAdding(null) : undefined)}
        prefill={adding === "empty" ? null : adding}
        botUsername={botName}
        onGive={(callerId) => give.open({ callerIds: [callerId] })}
      />
      <AdminsDialog open={adminsOpen} onOpenChange={setAdminsOpen} botUsername={botName} />
    </PageContainer>
  );
}
