import { ChevronRight, Copy, Users } from "lucide-react";
import { useState, type ReactNode } from "react";
import { Link, useNavigate } from "react-router";
import { InfoHint } from "../../frame/cards/DashboardCardKit";
import { useDataFreshness } from "../../frame/cards/useDataFreshness";
import { useGivePack } from "../../features/staff/givePack/givePack";
import { AnimatedNumber } from "../../frame/kit/AnimatedNumber";
import { BadgeRoot } from "../../frame/kit/Badge";
import { busyLabel, ButtonRoot } from "../../frame/kit/Button";
import { Card, CardTitle } from "../../frame/kit/Card";
import { EmptyState } from "../../frame/kit/EmptyState";
import { InlineNotice } from "../../frame/kit/InlineNotice";
import { LinkButtonRoot } from "../../frame/kit/LinkButton";
import { PageContainer, PageStatsCard, PageToolbar } from "../../frame/kit/Page";
import { Skeleton } from "../../frame/kit/Skeleton";
import { StatCells, type StatCell } from "../../frame/kit/StatCells";
import { StatusBadge, StatusDot } from "../../frame/kit/Status";
import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from "../../frame/kit/Table";
import { ToastHost } from "../../frame/kit/ToastHost";
import { Tooltip } from "../../frame/kit/Tooltip";
import { useCopyFeedback } from "../../frame/kit/useCopyFeedback";
import { useNow } from "../../frame/kit/useNow";
import { cn } from "../../frame/kit/utils";
import { useHeldFailures } from "../../frame/kit/QueryFailure";
import { AddCallerDialog, type CallerPrefill } from "../../features/staff/AddCallerDialog";
import { AlertRow, useAlertActions } from "../../features/staff/alerts";
import { PackList, PackMoreMenu, usePackActions } from "../../features/staff/packs";
import { CallerStatusBadge, CardBoundary, StaffListSkeleton, StaffQueryError } from "../../features/staff/StaffBits";
import { ApiError, errorText, failureTitle } from "../../lib/apiError";
import { formatAgo, formatCount, formatNumber, percentOf, pluralRu } from "../../lib/format";
import { useMe } from "../../lib/queries/identity";
import { useStaffAlerts, useStaffCallers, useStaffOverview, useStaffPacks } from "../../features/staff/queries";
import type { Caller, StaffOverview } from "../../lib/records";
import { callerDisplay, queueText, todayCounts } from "../../features/staff/callerText";
import { staffHref } from "../../features/staff/hrefs";
import { missMark, talkMark } from "../../features/staff/touchMarks";
import { botStatus } from "../../features/staff/vocabulary";
import { AdminsDialog } from "../../features/staff/console/AdminsDialog";
import { PhoneSearch } from "../../features/staff/console/PhoneSearch";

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

  if (overview.isError && !overview.data) {
    const missingFeature = overview.error instanceof ApiError && overview.error.status === 404;
    return (
      <PageContainer>
        <EmptyState
          size="lg"
          icon={Users}
          title={missingFeature ? "Раздел «Сотрудники» ещё не включён на сервере" : failureTitle(overview.error, "Раздел не загрузился")}
          description={missingFeature ? "Когда сервер обновят, здесь появятся сотрудники, бот и базы." : undefined}
          action={
            <ButtonRoot variant="neutral" mode="stroke" size="small" disabled={overview.isFetching} onClick={() => void overview.refetch()}>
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

// Six figures with their second lines and the alerts badge need about 206 px
// each; a narrower header shows them in two rows of three.
const statRows = cn(
  "@max-[1240px]:grid @max-[1240px]:grid-cols-3",
  "@max-[1240px]:[&>*:nth-child(3n)]:border-e-0",
  "@max-[1240px]:[&>*:nth-child(n+4)]:border-t @max-[1240px]:[&>*:nth-child(n+4)]:border-stroke-soft-200",
);

function scrollToAlerts() {
  document.getElementById("staff-alerts")?.scrollIntoView({ behavior: "smooth", block: "start" });
}

function statCells(data: StaffOverview | undefined): StatCell[] {
  const loading = data === undefined;
  const totals = data?.totals;
  const number = (value: number | undefined) => <AnimatedNumber value={value ?? 0} />;
  const alerts = data?.open_alerts ?? 0;
  return [
    {
      key: "on_line",
      label: "На линии",
      value: number(totals?.callers_on_line),
      sub: totals ? `из ${formatNumber(totals.callers_active)}` : undefined,
      loading,
    },
    { key: "calls", label: "Звонков сегодня", value: number(totals?.calls_today), loading },
    {
      key: "talks",
      label: "Разговоров сегодня",
      value: number(totals?.talks_today),
      sub: totals && totals.calls_today > 0 ? `${percentOf(totals.talks_today, totals.calls_today)}% звонков` : undefined,
      loading,
    },
    { key: "work", label: "В работе", value: number(totals?.leads_in_work), sub: "у сотрудников", loading },
    { key: "pool", label: "В пуле", value: number(totals?.leads_in_pool), sub: "ждут выдачи", loading },
    {
      key: "alerts",
      label: "Предупреждения",
      value: number(alerts),
      badge: alerts > 0 ? { label: "решить", tone: "error" } : undefined,
      onClick: alerts > 0 ? scrollToAlerts : undefined,
      loading,
    },
  ];
}

// A card that could not draw what it got, in place of the card.
// A card that cannot draw what its query gave fails alone, with its title, its
// failure and "Повторить".
function FailsAlone({
  query,
  slot,
  title,
  failed,
  children,
}: {
  query: { dataUpdatedAt: number; isFetching: boolean; refetch: () => Promise<unknown> };
  slot: string;
  title: string;
  failed: string;
  children: ReactNode;
}) {
  return (
    <CardBoundary
      resetKey={query.dataUpdatedAt}
      onRetry={() => void query.refetch()}
      fallback={(error, retry) => (
        <Card className="flex flex-col gap-2 p-4" data-slot={slot}>
          <CardTitle title={title} />
          <StaffQueryError error={error} fallback={failed} busy={query.isFetching} retry={retry} />
        </Card>
      )}
    >
      {children}
    </CardBoundary>
  );
}

function AlertsFailure({ error, busy, retry }: { error: unknown; busy: boolean; retry: () => void }) {
  return (
    <InlineNotice tone="error" action={{ label: "Повторить", busy, onClick: retry }}>
      {`Предупреждения не загрузились: ${errorText(error, "нет связи").toLowerCase()}`}
    </InlineNotice>
  );
}

function AlertsCard({
  alerts,
  overview,
  callers,
  now,
}: {
  alerts: ReturnType<typeof useStaffAlerts>;
  overview: StaffOverview | undefined;
  callers: Caller[] | undefined;
  now: Date;
}) {
  const actions = useAlertActions();
  const [failure] = useHeldFailures([alerts]);
  const counted = overview?.open_alerts ?? 0;
  const blocked = new Set((callers ?? []).filter((c) => c.state === "blocked").map((c) => c.id));
  let body: ReactNode = null;
  if (!alerts.data) {
    if (failure !== null && counted > 0) {
      body = <AlertsFailure error={failure} busy={alerts.isFetching} retry={() => void alerts.refetch()} />;
    } else if (alerts.isPending && counted > 0) {
      body = (
        <Card id="staff-alerts" className="px-4">
          <StaffListSkeleton rows={Math.min(counted, 3)} />
        </Card>
      );
    }
  } else if (alerts.data.items.length > 0) {
    const items = alerts.data.items;
    body = (
      <Card id="staff-alerts" className="scroll-mt-4 px-4 pt-3">
        <div className="flex flex-wrap items-center gap-2">
          <h2 className="text-label-md text-text-strong-950">Предупреждения</h2>
          <BadgeRoot color="red" size="medium">
            {formatNumber(items.length)}
          </BadgeRoot>
          <span className="text-paragraph-xs text-text-soft-400">Бот прислал их и админам в Telegram</span>
        </div>
        {actions.error && (
          <InlineNotice tone="error" className="mt-3" action={{ label: "Понятно", onClick: actions.clearError }}>
            {actions.error}
          </InlineNotice>
        )}
        <div className="divide-y divide-stroke-soft-200">
          {items.map((alert) => (
            <AlertRow
              key={alert.id}
              alert={alert}
              now={now}
              blocked={blocked.has(alert.caller_id)}
              pending={actions.pending}
              onResolve={actions.run}
            />
          ))}
        </div>
      </Card>
    );
  }
  return (
    <>
      {body}
      {actions.dialog}
    </>
  );
}

function CallersCard({ callers, now, onAdd }: { callers: ReturnType<typeof useStaffCallers>; now: Date; onAdd: () => void }) {
  const navigate = useNavigate();
  const items = callers.data?.items;
  const [failure] = useHeldFailures([callers]);
  let body;
  if (!items) {
    body =
      failure !== null ? (
        <StaffQueryError
          error={failure}
          fallback="Сотрудники не загрузились"
          busy={callers.isFetching}
          retry={() => void callers.refetch()}
        />
      ) : (
        <StaffListSkeleton rows={4} />
      );
  } else if (items.length === 0) {
    body = (
      <EmptyState
        size="sm"
        title="Сотрудников пока нет"
        description="Добавьте сотрудника по @имени в Telegram — бот будет выдавать клиентов по одному, а всю базу сотрудник не увидит."
        action={
          <ButtonRoot variant="primary" mode="filled" size="xsmall" onClick={onAdd}>
            Добавить сотрудника
          </ButtonRoot>
        }
      />
    );
  } else {
    body = (
      <Table aria-label="Сотрудники">
        <TableHeader>
          <tr>
            <TableHead>Сотрудник</TableHead>
            <TableHead>Состояние</TableHead>
            <TableHead>
              <span className="inline-flex items-center gap-1">
                Сегодня
                <InfoHint
                  label="Что в колонке «Сегодня»"
                  content={`Звонков за сегодня, из них ${missMark} — без разговора (сбросил или занят) и ${talkMark} — разговоров с комментарием.`}
                />
              </span>
            </TableHead>
            <TableHead>В работе</TableHead>
            <TableHead className="w-8">
              <span className="sr-only">Открыть</span>
            </TableHead>
          </tr>
        </TableHeader>
        <TableBody>
          {items.map((caller) => (
            <CallerRow key={caller.id} caller={caller} now={now} onOpen={() => void navigate(staffHref.caller(caller.id))} />
          ))}
        </TableBody>
      </Table>
    );
  }
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="callers-card">
      <CardTitle title="Сотрудники" count={items?.length} />
      {body}
    </Card>
  );
}

function CallerRow({ caller, now, onOpen }: { caller: Caller; now: Date; onOpen: () => void }) {
  const display = callerDisplay(caller);
  const counts = todayCounts(caller.today);
  const queue = queueText(caller.queue);
  const quiet = caller.state === "invited" && caller.today.calls === 0;
  return (
    <TableRow
      data-slot="caller-row"
      className={cn("cursor-pointer hover:bg-bg-weak-50", caller.state === "blocked" && "opacity-60")}
      onClick={(event) => {
        if ((event.target as Element).closest("a, button")) return;
        onOpen();
      }}
    >
      <TableCell>
        <div className="flex items-center gap-2">
          <Link to={staffHref.caller(caller.id)} className="text-label-sm text-text-strong-950 hover:underline">
            {display.name}
          </Link>
          {caller.open_alerts > 0 && (
            <Tooltip content={`Предупреждений: ${caller.open_alerts}`}>
              <BadgeRoot color="red" size="medium" square>
                <span aria-hidden="true">{formatNumber(caller.open_alerts)}</span>
                <span className="sr-only">{`Предупреждений: ${caller.open_alerts}`}</span>
              </BadgeRoot>
            </Tooltip>
          )}
        </div>
        {display.handle && <div className="text-paragraph-xs text-text-sub-600">{display.handle}</div>}
      </TableCell>
      <TableCell>
        <CallerStatusBadge caller={caller} now={now} />
      </TableCell>
      <TableCell>
        {quiet ? (
          <span className="text-text-soft-400">—</span>
        ) : (
          <span className="inline-flex items-baseline gap-2 tabular-nums">
            <span className="sr-only">
              {`Сегодня ${formatCount(counts.calls, "звонок", "звонка", "звонков")}: ${formatNumber(counts.dropped)} без разговора, ${formatCount(counts.talks, "разговор", "разговора", "разговоров")}`}
            </span>
            <span aria-hidden="true" className="text-label-sm text-text-strong-950">
              {formatNumber(counts.calls)}
            </span>
            <span aria-hidden="true" className="text-paragraph-xs text-text-sub-600">
              {`${missMark} ${formatNumber(counts.dropped)} · ${talkMark} ${formatNumber(counts.talks)}`}
            </span>
          </span>
        )}
      </TableCell>
      <TableCell>
        <div className={cn("text-label-sm tabular-nums", caller.queue.total <= 0 ? "text-text-soft-400" : "text-text-strong-950")}>
          {queue.total}
        </div>
        {queue.now && <div className="text-paragraph-xs text-text-sub-600">{queue.now}</div>}
      </TableCell>
      <TableCell className="w-8 text-text-soft-400">
        <ChevronRight aria-hidden="true" className="size-4" />
      </TableCell>
    </TableRow>
  );
}

function BotCard({
  overview,
  now,
  onConfigure,
  onAdd,
}: {
  overview: StaffOverview | undefined;
  now: Date;
  onConfigure: () => void;
  onAdd: (prefill: CallerPrefill) => void;
}) {
  const me = useMe();
  const copy = useCopyFeedback();
  if (!overview) {
    return (
      <Card className="flex flex-col gap-2 p-4">
        <Skeleton className="h-4 w-1/3" />
        <Skeleton delay={60} className="h-3.5 w-2/3" />
        <Skeleton delay={120} className="h-3.5 w-1/2" />
      </Card>
    );
  }
  const bot = overview.bot;
  const status = botStatus(bot, now);
  const admins = overview.admins.filter((a) => a.enabled);
  const attempts = overview.unknown_attempts.slice(0, 5);
  return (
    <Card className="flex flex-col gap-3 p-4" data-slot="bot-card">
      <div className="flex items-center gap-2">
        <h2 className="text-label-md text-text-strong-950">Бот</h2>
        <StatusBadge tone={status.tone} label={status.label} live={status.live} className="ml-auto" />
      </div>
      <div className="flex flex-col gap-1">
        {bot.username && (
          <div className="flex items-center gap-2">
            <Tooltip content={bot.link ?? undefined}>
              <span className="text-label-sm text-text-strong-950">@{bot.username}</span>
            </Tooltip>
            {bot.link && (
              <ButtonRoot variant="neutral" mode="ghost" size="xxsmall" onClick={() => void copy.copy(bot.link ?? "")}>
                <Copy aria-hidden="true" className="size-3.5" />
                {copy.state === "done" ? "Скопировано" : copy.state === "failed" ? "Не скопировалось" : "Ссылка на бота"}
              </ButtonRoot>
            )}
          </div>
        )}
        {status.hint && (
          <p className={cn("text-paragraph-xs", status.tone === "error" ? "text-error-base" : "text-text-sub-600")}>{status.hint}</p>
        )}
      </div>
      <div className="flex flex-col gap-1.5 border-t border-stroke-soft-200 pt-3">
        <div className="flex items-center gap-2">
          <span className="text-label-xs text-text-sub-600">Админы — получают предупреждения</span>
          {me.data?.role === "owner" && (
            <LinkButtonRoot variant="primary" size="small" className="ml-auto" onClick={onConfigure}>
              Настроить
            </LinkButtonRoot>
          )}
        </div>
        {admins.length === 0 ? (
          <p className="text-paragraph-xs text-text-sub-600">Админов нет — предупреждения никому не придут.</p>
        ) : (
          <ul className="flex flex-col gap-1">
            {admins.map((admin) => (
              <li key={admin.username} className="flex items-center gap-2 text-paragraph-xs text-text-strong-950">
                <StatusDot tone={admin.connected ? "success" : "warning"} size={6} />
                {admin.connected ? `@${admin.username} — на связи` : `@${admin.username} — напишите боту, чтобы получать предупреждения`}
              </li>
            ))}
          </ul>
        )}
      </div>
      {attempts.length > 0 && (
        <div className="flex flex-col gap-1.5 border-t border-stroke-soft-200 pt-3">
          <span className="text-label-xs text-text-sub-600">Нажимали «Старт», но их нет среди сотрудников</span>
          <ul className="flex flex-col gap-1">
            {attempts.map((attempt, i) => (
              <li key={`${attempt.username ?? ""}-${i}`} className="flex items-center gap-2 text-paragraph-xs">
                <span className="min-w-0 truncate text-text-strong-950">
                  {attempt.username ? `@${attempt.username}${attempt.name ? ` · ${attempt.name}` : ""}` : (attempt.name ?? "Без имени")}
                </span>
                <span className="text-text-soft-400">{formatAgo(attempt.at, now)}</span>
                {attempt.username && (
                  <ButtonRoot
                    variant="neutral"
                    mode="stroke"
                    size="xxsmall"
                    className="ml-auto"
                    aria-label={`Добавить @${attempt.username} в сотрудники`}
                    onClick={() => onAdd({ telegram: `@${attempt.username}`, name: attempt.name ?? "" })}
                  >
                    Добавить
                  </ButtonRoot>
                )}
              </li>
            ))}
          </ul>
        </div>
      )}
    </Card>
  );
}

function PoolCard({ packs }: { packs: ReturnType<typeof useStaffPacks> }) {
  const actions = usePackActions();
  const items = packs.data?.items;
  const [failure] = useHeldFailures([packs]);
  let body;
  if (!items) {
    body =
      failure !== null ? (
        <StaffQueryError error={failure} fallback="Пул не загрузился" busy={packs.isFetching} retry={() => void packs.refetch()} />
      ) : (
        <StaffListSkeleton rows={2} />
      );
  } else if (items.length === 0) {
    body = <EmptyState size="sm" title="В пуле пусто" description="Сюда уходят базы без сотрудника, после «Забрать» и при блокировке." />;
  } else {
    body = (
      <PackList
        packs={items}
        pool
        actions={(pack) => (
          <>
            <ButtonRoot
              variant="neutral"
              mode="stroke"
              size="xxsmall"
              aria-label={`Выдать «${pack.name}»`}
              onClick={() => actions.open(pack, "give")}
            >
              Выдать
            </ButtonRoot>
            <PackMoreMenu pack={pack} onClosePack={() => actions.open(pack, "close")} />
          </>
        )}
      />
    );
  }
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="pool-card">
      <CardTitle title="Общий пул" count={items?.length} />
      {body}
      {actions.dialogs}
    </Card>
  );
}

function ArchiveCard({ due }: { due: number | undefined }) {
  return (
    <Card className="flex flex-col gap-2 p-4" data-slot="archive-card">
      <div className="flex items-center gap-2">
        <h2 className="text-label-md text-text-strong-950">Архив</h2>
        <LinkButtonRoot asChild variant="primary" size="small" className="ml-auto">
          <Link to={staffHref.archive}>Открыть</Link>
        </LinkButtonRoot>
      </div>
      {due === undefined ? (
        <Skeleton className="h-6 w-1/2" />
      ) : due > 0 ? (
        <div className="flex items-center gap-3">
          <AnimatedNumber value={due} className="text-title-h5 text-success-base" />
          <span className="text-paragraph-sm text-text-sub-600">
            {`${pluralRu(due, "клиента можно вернуть", "клиентов можно вернуть", "клиентов можно вернуть")} в работу`}
          </span>
          <ButtonRoot asChild variant="neutral" mode="stroke" size="xxsmall" className="ml-auto">
            <Link to={`${staffHref.archive}?due=1`}>Вернуть</Link>
          </ButtonRoot>
        </div>
      ) : (
        <p className="text-paragraph-sm text-text-sub-600">
          Вернуть пока некого: «не дозвонились» возвращаются через 60 дней, «не целевой» — через 90.
        </p>
      )}
    </Card>
  );
}
